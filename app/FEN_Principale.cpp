// The main window: its settings, its controls and the binding of their events.
#include "FEN_Principale.h"

#include "Colours.h"
#include "CustomButton.h"
#include "DesktopCanvas.h"
#include "ExceptionBoundary.h"
#include "Fonts.h"
#include "StatusRefresh.h"
#include "StatusView.h"
#include "WindowGeometry.h"
#include "WorkerThread.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <utility>

namespace {

constexpr int NodeHeight = 18;
constexpr int StatusPeriodMs = 15000;

// Every row of the peer tree is NodeHeight pixels high.
class FixedRowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), NodeHeight};
    }
};

QPushButton *makePushButton(QWidget *parent, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

DesktopCustomButton *makeCustomButton(QWidget *parent, const QString &caption, QColor face, QColor faceDown)
{
    auto *button = new DesktopCustomButton(parent);
    button->setText(caption);
    button->ButtonColor = face;
    button->ButtonDownColor = faceDown;
    button->TextColor = Colours::CustomButtonText;
    button->DisabledButtonColor = Colours::DisabledFace;
    button->DisabledTextColor = Colours::DisabledText;
    button->ArcSize = 8.0;
    button->setFont(ConsolasFont());
    return button;
}

} // namespace

QPointer<FEN_Principale> FEN_Principale::s_instance;

FEN_Principale *FEN_Principale::Instance()
{
    if (!s_instance) {
        auto *window = new FEN_Principale;
        window->show();
    }
    return s_instance;
}

FEN_Principale::FEN_Principale()
{
    s_instance = this;
    _Layout();
    CreateControls();
    BindEvents();
}

FEN_Principale::~FEN_Principale()
{
    // Nothing here waits for the client: a status query in flight is ended
    // (it only reads), a connect or disconnect is left to finish by itself.
    // Their threads then return within milliseconds.
    m_stop.request_stop();
    delete m_refresh;
    m_refresh = nullptr;
    if (m_THR_DecoReco)
        m_THR_DecoReco->wait();
}

void FEN_Principale::setStatusQuery(std::function<bool(std::stop_token)> query)
{
    m_refresh->setQuery(std::move(query));
}

bool FEN_Principale::IsRefreshing() const
{
    return m_refresh->IsRunning();
}

void FEN_Principale::_Layout()
{
    // Kept for its own sake only: the window shows the platform's background.
    m_backgroundColor = Colours::WindowBackground;

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("KYPVPN - VPN sans Soucis !"));
    // Not resizeable by the user; the saved size is given back through
    // setFixedSize, never below the layout size (minimumSizeHint).
    setFixedSize(LayoutWidth, LayoutHeight);
}

void FEN_Principale::CreateControls()
{
    m_IMG_LogoKYPVPN = new DesktopCanvas(this);
    m_IMG_LogoKYPVPN->setObjectName(QStringLiteral("IMG_LogoKYPVPN"));
    m_IMG_LogoKYPVPN->setGeometry(20, 8, 270, 267);
    m_edgeLocks.lock(m_IMG_LogoKYPVPN, Qt::LeftEdge | Qt::BottomEdge);

    m_TREE_Peers = new QTreeWidget(this);
    m_TREE_Peers->setObjectName(QStringLiteral("TREE_Peers"));
    m_TREE_Peers->setGeometry(302, 31, 425, 244);
    m_TREE_Peers->setFont(ConsolasFont());
    m_TREE_Peers->setColumnCount(1);
    m_TREE_Peers->setHeaderHidden(true);
    m_TREE_Peers->setItemDelegate(new FixedRowHeightDelegate(m_TREE_Peers));
    m_TREE_Peers->setUniformRowHeights(true);
#ifdef Q_OS_WIN
    m_TREE_Peers->setRootIsDecorated(true);
#else
    m_TREE_Peers->setRootIsDecorated(false); // no tree lines
#endif
    m_TREE_Peers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_TREE_Peers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_TREE_Peers->setAllColumnsShowFocus(true);
    m_TREE_Peers->setExpandsOnDoubleClick(false);
    m_TREE_Peers->setFocusPolicy(Qt::StrongFocus);
    m_edgeLocks.lock(m_TREE_Peers, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    m_BTN_InfoConnect = makePushButton(this, CaptionDisconnected);
    m_BTN_InfoConnect->setObjectName(QStringLiteral("BTN_InfoConnect"));
    m_BTN_InfoConnect->setGeometry(302, 8, 425, 22);
    m_edgeLocks.lock(m_BTN_InfoConnect, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);

    m_BTN_Quitter = makePushButton(this, QStringLiteral("Quitter"));
    m_BTN_Quitter->setObjectName(QStringLiteral("BTN_Quitter"));
    m_BTN_Quitter->setGeometry(647, 280, 80, 24);
    m_edgeLocks.lock(m_BTN_Quitter, Qt::RightEdge | Qt::BottomEdge);

    m_TIMER_UpdateStatut = new QTimer(this);
    m_TIMER_UpdateStatut->setObjectName(QStringLiteral("TIMER_UpdateStatut"));
    m_TIMER_UpdateStatut->setSingleShot(false);
    m_TIMER_UpdateStatut->setInterval(StatusPeriodMs);

    m_BTN_About = makePushButton(this, QStringLiteral("?"));
    m_BTN_About->setObjectName(QStringLiteral("BTN_About"));
    m_BTN_About->setGeometry(263, 280, 27, 24);
    m_edgeLocks.lock(m_BTN_About, Qt::LeftEdge | Qt::BottomEdge);

    m_THR_DecoReco = new WorkerThread([this] { THR_DecoReco_Run(); }, this);
    m_THR_DecoReco->setObjectName(QStringLiteral("THR_DecoReco"));

    m_refresh = new StatusRefresh(this);

    m_BTN_Configuration = makePushButton(this, QStringLiteral("Saisir une clé de configuration ..."));
    m_BTN_Configuration->setObjectName(QStringLiteral("BTN_Configuration"));
    m_BTN_Configuration->setGeometry(302, 280, 194, 24);
    // The button's frame takes about 12 pixels of its width.
    m_BTN_Configuration->setFont(FittingFont(m_BTN_Configuration->font(), m_BTN_Configuration->text(), 194 - 12));
    m_edgeLocks.lock(m_BTN_Configuration, Qt::RightEdge | Qt::BottomEdge);

    m_BTN_Updater = makeCustomButton(this, QStringLiteral("V X.X.X"), Colours::UpdaterFace, Colours::UpdaterFaceDown);
    m_BTN_Updater->setObjectName(QStringLiteral("BTN_Updater"));
    m_BTN_Updater->setGeometry(130, 280, 121, 24);
    m_edgeLocks.lock(m_BTN_Updater, Qt::LeftEdge | Qt::BottomEdge);

    m_BTN_RunGUI = makeCustomButton(this, QStringLiteral("Netbird GUI"), Colours::ClientWindowFace,
                                    Colours::ClientWindowFaceDown);
    m_BTN_RunGUI->setObjectName(QStringLiteral("BTN_RunGUI"));
    m_BTN_RunGUI->setGeometry(20, 280, 98, 24);
    m_edgeLocks.lock(m_BTN_RunGUI, Qt::LeftEdge | Qt::BottomEdge);

    // Focus moves among the tree and the four push buttons, in this order.
    setTabOrder(m_TREE_Peers, m_BTN_InfoConnect);
    setTabOrder(m_BTN_InfoConnect, m_BTN_Quitter);
    setTabOrder(m_BTN_Quitter, m_BTN_About);
    setTabOrder(m_BTN_About, m_BTN_Configuration);

    m_connectDisconnect = new QAction(QStringLiteral("Connecter / Déconnecter"), this);
    m_connectDisconnect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_connectDisconnect->setShortcutContext(Qt::WindowShortcut);
    addAction(m_connectDisconnect);
    m_BTN_InfoConnect->addAction(m_connectDisconnect);
    m_BTN_InfoConnect->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The timer runs from its set-up: its first tick comes one period later.
    m_TIMER_UpdateStatut->start();
}

void FEN_Principale::BindEvents()
{
    connect(m_IMG_LogoKYPVPN, &DesktopCanvas::Opening, this, Guarded([this] { IMG_LogoKYPVPN_Opening(); }));
    connect(m_IMG_LogoKYPVPN, &DesktopCanvas::MouseExit, this, Guarded([this] { IMG_LogoKYPVPN_MouseExit(); }));
    connect(m_TREE_Peers, &QTreeWidget::itemDoubleClicked, this,
            Guarded([this](QTreeWidgetItem *node, int) { TREE_Peers_NodeDoubleClick(node); }));
    connect(m_BTN_InfoConnect, &QPushButton::clicked, this, Guarded([this] { BTN_InfoConnect_Pressed(); }));
    connect(m_BTN_Quitter, &QPushButton::clicked, this, Guarded([this] { BTN_Quitter_Pressed(); }));
    connect(m_TIMER_UpdateStatut, &QTimer::timeout, this, Guarded([this] { TIMER_UpdateStatut_Action(); }));
    connect(m_BTN_About, &QPushButton::clicked, this, Guarded([this] { BTN_About_Pressed(); }));
    connect(m_THR_DecoReco, &WorkerThread::Failed, this,
            [](std::exception_ptr failure) { ReportException(failure); });
    connect(m_THR_DecoReco, &WorkerThread::UserInterfaceUpdate, this, [this](const QList<QVariantMap> &updates) {
        RunGuarded([&] { THR_DecoReco_UserInterfaceUpdate(updates); });
        for (const QVariantMap &update : updates) {
            if (update.contains(QStringLiteral("KYPTermine")))
                emit WorkerEnded();
        }
    });
    connect(m_BTN_Configuration, &QPushButton::clicked, this, Guarded([this] { BTN_Configuration_Pressed(); }));
    connect(m_BTN_Updater, &DesktopCustomButton::Opening, this, Guarded([this] { BTN_Updater_Opening(); }));
    connect(m_BTN_Updater, &DesktopCustomButton::clicked, this, Guarded([this] { BTN_Updater_Pressed(); }));
    connect(m_BTN_RunGUI, &DesktopCustomButton::Opening, this, Guarded([this] { BTN_RunGUI_Opening(); }));
    connect(m_BTN_RunGUI, &DesktopCustomButton::clicked, this, Guarded([this] { BTN_RunGUI_Pressed(); }));

    connect(m_refresh, &StatusRefresh::Finished, this,
            Guarded([this](bool loaded, const NetBirdModule::NBState &state) { ShowStatus(loaded, state); }));
    connect(m_refresh, &StatusRefresh::Failed, this, [this](std::exception_ptr failure) {
        RunGuarded([this] { ShowStatus(false, {}); });
        ReportException(failure);
    });
    connect(m_connectDisconnect, &QAction::triggered, this, Guarded([this] { NBStartOrStop(); }));
    // Escape presses "Quitter", the window's cancel button.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_BTN_Quitter->isEnabled())
            m_BTN_Quitter->click();
    });
}

// ---- The window's own events ----

QSize FEN_Principale::minimumSizeHint() const
{
    return {LayoutWidth, LayoutHeight};
}

// The opening runs before the window is first shown, so that the restored
// position is the frame's from the start: the window opens where it stays.
void FEN_Principale::setVisible(bool visible)
{
    if (visible && !m_opened) {
        m_opened = true;
        RunGuarded([this] { Event_Opening(); });
        create();
        windowHandle()->installEventFilter(this);
    }
    QWidget::setVisible(visible);
}

void FEN_Principale::paintEvent(QPaintEvent *)
{
    RunGuarded([this] { Event_Paint(); });
}

// Moves and resizes are saved from the first expose on: those before are the
// opening's own, made while the frame was not there.
bool FEN_Principale::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_savesBounds && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        m_savesBounds = true;
        ApplyBoundsOnceFrameKnown();
        // Saved as a move would be: a first run that never moves the window
        // still remembers the bounds it opened with.
        RunGuarded([this] { Event_Moved(); });
    }
    return QWidget::eventFilter(watched, event);
}

void FEN_Principale::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
        RunGuarded([this] { Event_Restored(); });
}

void FEN_Principale::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    ApplyBoundsOnceFrameKnown();
    if (m_savesBounds)
        RunGuarded([this] { Event_Moved(); });
}

void FEN_Principale::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_edgeLocks.relayout(event->size());
    ApplyBoundsOnceFrameKnown();
    if (m_savesBounds)
        RunGuarded([this] { Event_Resized(); });
}

// The opening placed the frame before the show, but could not tell the
// frame's share of the saved size before the window system framed the window:
// the saved size is applied once it has, and the place is left alone. Nothing
// changes when the saved size is the one the window has anyway.
void FEN_Principale::ApplyBoundsOnceFrameKnown()
{
    if (!m_boundsAwaitingFrame || !Mnemosyne::FrameKnown(this))
        return;
    const QRect bounds = *std::exchange(m_boundsAwaitingFrame, std::nullopt);
    RunGuarded([&] { Mnemosyne::WINPOS_ApplySize(this, bounds); });
}

void FEN_Principale::Event_Opening()
{
    if (const std::optional<QRect> bounds = Mnemosyne::WINPOS_Stored(this)) {
        Mnemosyne::WINPOS_Apply(this, *bounds);
        if (!Mnemosyne::FrameKnown(this))
            m_boundsAwaitingFrame = bounds;
    }
    // A logo that cannot be drawn is reported on its own: it must not keep the
    // window from showing the connection's state.
    RunGuarded([this] { DrawLogoKYP(); });
    PopulateTreePeer();
}

void FEN_Principale::Event_Paint()
{
    // The window draws nothing of its own.
}

void FEN_Principale::Event_Restored()
{
    PopulateTreePeer();
}

void FEN_Principale::Event_Moved()
{
    Mnemosyne::WINPOS_Save(this);
}

void FEN_Principale::Event_Resized()
{
    Mnemosyne::WINPOS_Save(this);
}
