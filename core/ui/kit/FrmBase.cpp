#include "core/ui/kit/FrmBase.h"

#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/Layouts.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/Pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Where a button joins a row: before the row's closing stretch when it ends in one (a
// button row keeps its buttons centred), else at the end: never between a caption and
// the box after it.
int ButtonPlace(const QBoxLayout* row)
{
    const int n = row->count();
    return n > 0 && row->itemAt(n - 1)->spacerItem() ? n - 1 : n;
}
} // namespace

FrmBase::FrmBase(const QString& objectName, const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    // Every window offers the minimise button; minimising one minimises the program.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
}

FrmBase::~FrmBase() = default;

QVBoxLayout* FrmBase::PaddedOuter()
{
    m_outer->setContentsMargins(9, 9, 9, 9);
    m_outer->setSpacing(6);
    return m_outer;
}

bool FrmBase::Guard(const std::function<void()>& fn, const QString& failText, const QString& duplicateText)
{
    return RunGuarded(this, fn, failText, duplicateText);
}

void FrmBase::SetDefaultButton(QPushButton* button)
{
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

QWidget* FrmBase::AddHeader(const QString& name, int height)
{
    if (m_header)
        return m_header;
    m_header = new QWidget(this);
    m_header->setObjectName(name);
    m_header->setFixedHeight(height);
    SetHeaderColor(m_header);
    m_outer->insertWidget(0, m_header);
    return m_header;
}

QLabel* FrmBase::AddHeaderTitle(const QString& text, const QString& name, int height)
{
    auto* heading = new QLabel(text, this);
    heading->setObjectName(name);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFixedHeight(height);
    QFont f = heading->font();
    f.setBold(true);
    f.setPixelSize(16);
    heading->setFont(f);
    heading->setStyleSheet(QStringLiteral("color: white;"));
    SetHeaderColor(heading);
    m_header = heading;
    m_outer->insertWidget(0, heading);
    return heading;
}

QLabel* FrmBase::AddPictureToToolbar(QLabel* l, QWidget* panel, std::function<void()> handler)
{
    m_pictures << l;
    m_pictureHandlers.insert(l, std::move(handler));
    m_toolbar.Init(m_pictures, panel, [this](QObject* sender) {
        const auto it = m_pictureHandlers.constFind(sender);
        if (it != m_pictureHandlers.constEnd() && *it)
            Guard(*it);
    });
    return l;
}

QLabel* FrmBase::AddToolPicture(const QString& name, const QString& image, const QString& toolTip,
                                std::function<void()> handler)
{
    QWidget* panel = AddHeader();
    QLabel* l = MakeToolbarPicture(panel, image, toolTip);
    l->setObjectName(name);
    l->move(10 + 50 * int(m_pictures.size()), 7);
    return AddPictureToToolbar(l, panel, std::move(handler));
}

void FrmBase::ArrangeEntry(IPdtTreeFrame* tree, TQryFrm* qry, QWidget* infoPanel, QWidget* contentPanel,
                           std::function<void(QObject*)> onChange)
{
    AddHeader();
    ArrangeTreeQueryForm(m_outer, tree, qry, infoPanel, contentPanel, std::move(onChange));
}

QLabel* FrmBase::AddCaptionedToolPicture(const QString& name, const QString& image, const QString& caption,
                                         std::function<void()> handler)
{
    constexpr int kSide = 54, kStep = 58, kTop = 4;
    QWidget* panel = AddHeader();
    if (panel->height() < kSide + 2 * kTop)
        panel->setFixedHeight(kSide + 2 * kTop);
    auto* l = new QLabel(panel);
    l->setObjectName(name);
    l->setPixmap(CaptionedToolbarPicture(image, caption, font()));
    l->setToolTip(caption);
    l->setAccessibleName(caption);
    l->setCursor(Qt::PointingHandCursor);
    l->resize(l->pixmap().size());
    l->move(8 + kStep * int(m_pictures.size()), kTop);
    return AddPictureToToolbar(l, panel, std::move(handler));
}

QFrame* FrmBase::AddOverlayPanel(const QString& name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    // Read by the layout check: what the panel covers is out of sight while it is shown.
    panel->setProperty("vendrelOverlay", true);
    panel->hide();
    return panel;
}

QFormLayout* FrmBase::AddForm(int margin)
{
    auto* form = new QFormLayout;
    form->setContentsMargins(margin, margin, margin, margin / 2);
    // Its own gaps, as the window's style spaces controls: in the unspaced outer layout a
    // form would take 0, its longest caption touching its field and its rows each other.
    form->setHorizontalSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    form->setVerticalSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    m_outer->addLayout(form);
    return form;
}

QLineEdit* FrmBase::AddEdit(QFormLayout* form, const QString& name, const QString& label,
                            std::optional<KeyFilterKind> filter, bool password, int minWidth)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMinimumWidth(minWidth);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    if (filter)
        InstallKeyFilter(e, *filter);
    if (form)
        label.isEmpty() ? form->addRow(e) : form->addRow(label, e);
    return e;
}

QComboBox* FrmBase::AddCombo(QFormLayout* form, const QString& name, const QString& label, int minWidth)
{
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setMinimumWidth(minWidth);
    if (form)
        label.isEmpty() ? form->addRow(c) : form->addRow(label, c);
    return c;
}

QPlainTextEdit* FrmBase::AddMemo(QFormLayout* form, const QString& name, const QString& label, int height,
                                 int minWidth)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(name);
    m->setMinimumWidth(minWidth);
    m->setFixedHeight(height);
    m->setTabChangesFocus(true);
    if (form)
        label.isEmpty() ? form->addRow(m) : form->addRow(label, m);
    return m;
}

QHBoxLayout* FrmBase::AddButtonRow(QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 6, 8, 10);
    // Its own gap: a row in the unspaced outer layout would take 0 and the pictures touch.
    row->setSpacing(12);
    row->addStretch();
    row->addStretch();
    (into ? into : m_outer)->addLayout(row);
    return row;
}

QPushButton* FrmBase::AddButton(QBoxLayout* row, const QString& name, const QString& caption,
                                std::function<void()> handler, int width, int height)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setFixedSize(width, height);
    row->insertWidget(ButtonPlace(row), b);
    MakePictureButton(b, std::move(handler));
    return b;
}

void FrmBase::MakePictureButton(QPushButton* button, std::function<void()> handler)
{
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler = std::move(handler)] {
        if (handler)
            Guard(handler);
    });
    m_pictureButtons.emplace_back(TMyButton1::CreateFromControl(0, button));
    if (QWidget* host = m_pictureButtons.back() ? m_pictureButtons.back()->Host() : nullptr)
        host->setProperty("vendrelControl", QVariant::fromValue<QObject*>(button));
    if (!m_defaultButton)
        SetDefaultButton(button);
}

TMyButton1* FrmBase::PictureOf(const QPushButton* button) const
{
    for (const auto& b : m_pictureButtons)
        if (b && b->Host() && b->Host()->property("vendrelControl").value<QObject*>() == button)
            return b.get();
    return nullptr;
}

void FrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored from the minimised program gets a show event from the system: it
    // shows what it showed, with what the user typed; only a new showing reads afresh.
    if (event->spontaneous())
        return;
    Guard([this] { FormShow(); });
    KeyboardReach::LetTabLeave(this); // the grids FormShow made too
    // The keyboard where the window put it (before showing or in FormShow), else in the
    // first field; either way its focus frame is drawn.
    if (focusWidget()) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        return;
    }
    if (layout())
        layout()->activate();
    KeyboardReach::GiveKeyboard(KeyboardReach::FirstField(this));
}

void FrmBase::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The next showing starts afresh: the control that had the keyboard last time is not
    // where the window opens again, unless the window puts it there.
    if (!event->spontaneous())
        if (QWidget* f = focusWidget())
            f->clearFocus();
}

bool FrmBase::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || from->window() != this)
        from = focusWidget();
    QWidget* to = KeyboardReach::NextTabStop(this, from, next);
    if (!to)
        return QDialog::focusNextPrevChild(next);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FrmBase::keyPressEvent(QKeyEvent* event)
{
    // Enter clicks the default button here, whatever control has the focus (the push
    // buttons under their pictures take no focus of their own).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && m_defaultButton && m_defaultButton->isEnabled()) {
        m_defaultButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
