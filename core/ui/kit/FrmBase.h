#pragma once
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/ImageToolbar.h"
#include "core/ui/kit/KeyFilter.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QFormLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TMyButton1;
class IPdtTreeFrame;
class TQryFrm;

// Base of the program's dialogs. A window is a subclass that builds its controls with
// the helpers below in its constructor and reads its data in FormShow(), never in the
// constructor (every window is made at login).
//
// - Object name (the class name without its "T") and title.
// - A header panel in the header colour, with a picture toolbar whose pictures each have
//   their own handler.
// - Named push buttons drawn as picture buttons, edits with key filters, combo boxes.
// - Every handler given to these helpers runs guarded (HandlerGuard.h); so does
//   FormShow() when the window is shown.
// - Enter clicks the default button (the first button of the first button row unless
//   SetDefaultButton chose another), also while the push button is hidden behind its
//   picture; a picture button or toolbar picture that has the keyboard (Tab reaches it)
//   runs its own action on Enter or Space.
// - The keyboard reaches every control (KeyboardReach.h): Tab goes row by row over the
//   screen and leaves grids; each showing starts with the keyboard in the control the
//   window chose in FormShow, else in its first field.
// - Sub<T>(): the registered window of a class, else one the window makes for itself.
class FrmBase : public QDialog {
    Q_OBJECT
public:
    FrmBase(const QString& objectName, const QString& title, QWidget* parent = nullptr);
    ~FrmBase() override;

    // Reads the window's data; runs guarded each time the window is shown (not when it is
    // restored from being minimised).
    virtual void FormShow() {}

    // Runs fn guarded, with this window as the owner of any message.
    bool Guard(const std::function<void()>& fn, const QString& failText = QString(),
               const QString& duplicateText = QString());

    QPushButton* DefaultButton() const { return m_defaultButton; }
    // The picture button drawn over a push button of this window (null when none).
    TMyButton1* PictureOf(const QPushButton* button) const;
    void SetDefaultButton(QPushButton* button);

protected:
    // The window's outer layout (no margins, no spacing).
    QVBoxLayout* Outer() const { return m_outer; }
    // The outer layout with the usual dialog margins and spacing (windows without a
    // header panel).
    QVBoxLayout* PaddedOuter();

    // A header panel across the top, named `name`, in the header colour.
    QWidget* AddHeader(const QString& name = QStringLiteral("Panel4"), int height = 54);
    // A centred white title on a header panel (the panel is made when there is none).
    QLabel* AddHeaderTitle(const QString& text, const QString& name = QStringLiteral("Panel1"), int height = 36);
    // A toolbar picture on the header panel ("add", "modify", "delete", "export",
    // "close" ...) named `name`; a click on it runs `handler` guarded. Pictures go left
    // to right in the order they are added.
    QLabel* AddToolPicture(const QString& name, const QString& image, const QString& toolTip,
                           std::function<void()> handler);
    // A toolbar picture with its caption drawn into it under the glyph (a 54 x 54 tile, the
    // caption in the window's font); the header panel grows to hold it.
    QLabel* AddCaptionedToolPicture(const QString& name, const QString& image, const QString& caption,
                                    std::function<void()> handler);

    // The entry layout (Layouts.h, ArrangeTreeQueryForm) under the header panel.
    void ArrangeEntry(IPdtTreeFrame* tree, TQryFrm* qry, QWidget* infoPanel, QWidget* contentPanel,
                      std::function<void(QObject*)> onChange);

    // A panel that the window shows over part of itself on demand, outside its layouts (a
    // pick list): hidden at first, with a raised frame, filled with the window colour and
    // kept above the window's controls. The window gives it its place when it shows it.
    QFrame* AddOverlayPanel(const QString& name);

    // A form layout added to the outer layout with the given margins, its captions and
    // rows spaced as the window's style spaces controls.
    QFormLayout* AddForm(int margin = 12);
    // An edit named `name` on a row of `form` (no row when label is empty).
    QLineEdit* AddEdit(QFormLayout* form, const QString& name, const QString& label,
                       std::optional<KeyFilterKind> filter = std::nullopt, bool password = false,
                       int minWidth = 200);
    QComboBox* AddCombo(QFormLayout* form, const QString& name, const QString& label, int minWidth = 200);
    // A plain-text memo named `name` on a row of `form`, `height` pixels high.
    QPlainTextEdit* AddMemo(QFormLayout* form, const QString& name, const QString& label, int height = 55,
                            int minWidth = 200);

    // A row of buttons, centred, added to the outer layout (or to `into`).
    QHBoxLayout* AddButtonRow(QBoxLayout* into = nullptr);
    // A push button named `name` in `row`, drawn as a picture button; a click runs
    // `handler` guarded. It goes before the row's closing stretch when the row ends in one
    // (a button row), else at the row's end (after a query row's last box). The first
    // button of the window becomes the default button.
    QPushButton* AddButton(QBoxLayout* row, const QString& name, const QString& caption, std::function<void()> handler,
                           int width = 90, int height = 30);
    // Draws an existing push button (placed by the window itself) as a picture button
    // and runs its handler guarded.
    void MakePictureButton(QPushButton* button, std::function<void()> handler);

    // The registered window of `className`, else a window of type T owned by this one.
    template <class T> T* Sub(const QString& className)
    {
        if (auto* f = FormRegistry::Get<T>(className))
            return f;
        QPointer<QWidget>& own = m_ownSubs[className];
        if (!own)
            own = new T(this);
        return static_cast<T*>(own.data());
    }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Adds a header picture to the toolbar's hover and click handling; its click runs
    // `handler` guarded.
    QLabel* AddPictureToToolbar(QLabel* picture, QWidget* panel, std::function<void()> handler);
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_header = nullptr;
    ImageToolbar m_toolbar;
    QList<QLabel*> m_pictures;
    QHash<QObject*, std::function<void()>> m_pictureHandlers;
    std::vector<std::unique_ptr<TMyButton1>> m_pictureButtons;
    QHash<QString, QPointer<QWidget>> m_ownSubs;
    QPointer<QPushButton> m_defaultButton;
};
