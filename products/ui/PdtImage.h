#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>

class QLabel;
class QListWidget;
class QScrollArea;
class QStatusBar;

// The product picture viewer: walks the picture manager's file list (its selection moves
// with the viewer), with previous and next (no wrap-around), 17 zoom steps and a status
// bar: position in the list, file name, natural size, zoom.
class TPdtImage : public FrmBase {
    Q_OBJECT
public:
    static constexpr std::array<int, 17> kZoomSteps = {5,   10,  15,  25,   30,   50,   75,   100, 150,
                                                       200, 300, 500, 750, 1000, 2000, 3000, 5000};
    static constexpr int kNormalZoom = 7; // 100 %
    static constexpr int kAreaWidth = 850;
    static constexpr int kAreaHeight = 600;

    explicit TPdtImage(QWidget* parent = nullptr);

    QWidget* Area = nullptr;          // the client area between the strip and the status bar
    QScrollArea* ScrollBox1 = nullptr; // the frame
    QWidget* Image1 = nullptr;        // the picture, drawn stretched to its size
    QLabel* Message = nullptr;        // shown instead of a picture that cannot be read
    QStatusBar* StatusBar1 = nullptr;

    // Loads the list's selected file of `folder`, makes the list the one that previous
    // and next walk, and shows the viewer modally. Nothing happens without a selection.
    void ShowFileList(QListWidget* list, const QString& folder);
    // Loads a picture at 100 % and shows its place, name and size in the status bar. A
    // file that cannot be read shows "无法读取此图片文件!" instead.
    void LoadPicture(const QString& fileName);
    void FitFrame();

    void PreviousClick();
    void NextClick();
    void ZoomInClick();
    void ZoomOutClick();
    void NormalZoomClick();

    int ZoomIndex() const { return m_zoom; }
    int ZoomPercent() const { return kZoomSteps[size_t(m_zoom)]; }
    QSize NaturalSize() const { return m_natural; }
    bool PictureLoaded() const { return !m_image.isNull(); }
    const QImage& Picture() const { return m_image; }
    // The text of status panel 0 to 6.
    QString StatusText(int panel) const;

private:
    void ApplyZoom();
    void LoadSelected();
    void SetStatus(int panel, const QString& text);

    QPointer<QListWidget> m_list;
    QString m_folder;
    QImage m_image;
    QSize m_natural;
    int m_zoom = kNormalZoom;
    QList<QLabel*> m_panels;
};
