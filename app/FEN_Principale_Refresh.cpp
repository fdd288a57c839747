// The main window's view of the VPN: the state caption, the peer tree, the
// detail boxes, the logo and the configuration dialog.
#include "FEN_Principale.h"

#include "DesktopCanvas.h"
#include "DesktopServices.h"
#include "DetailBoxes.h"
#include "FEN_Configure.h"
#include "MessageBox.h"
#include "NetBirdModule.h"
#include "Pictures.h"
#include "StatusRefresh.h"
#include "StatusView.h"
#include "SvgLogo.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

QIcon pictureFor(PeerIcon icon)
{
    switch (icon) {
    case PeerIcon::Direct:
        return IMGPEER_Direct();
    case PeerIcon::Relayed:
        return IMGPEER_Relayed();
    case PeerIcon::Offline:
        break;
    }
    return IMGPEER_Offline();
}

// A button reads "&" as the mark of a shortcut key: a node's name shows as written.
QString ButtonText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void FEN_Principale::PopulateTreePeer()
{
    // The client runs on a thread of its own; ShowStatus sets the caption and
    // the tree when it has answered. Until then the window shows what it
    // showed, and "-- INCONNU --" before the first answer.
    if (Desktop::QuitRequested())
        return;
    if (!m_statusShown)
        m_BTN_InfoConnect->setText(CaptionUnknown);
    m_refresh->Request();
}

void FEN_Principale::ShowStatus(bool loaded, const NetBirdModule::NBState &state)
{
    m_statusShown = true;
    m_TREE_Peers->clear();
    m_BTN_InfoConnect->setText(ButtonText(StatusCaption(loaded, state)));
    if (ListsPeers(loaded, state)) {
        QList<QTreeWidgetItem *> nodes;
        nodes.reserve(state.Peers->size());
        for (const NBPeer &peer : *state.Peers) {
            auto *node = new QTreeWidgetItem(QStringList{peer.PeerName});
            node->setIcon(0, pictureFor(PeerIconOf(peer)));
            nodes.append(node);
        }
        m_TREE_Peers->addTopLevelItems(nodes);
    }
    emit StatusShown();
}

void FEN_Principale::TIMER_UpdateStatut_Action()
{
    PopulateTreePeer();
}

void FEN_Principale::IMG_LogoKYPVPN_MouseExit()
{
    PopulateTreePeer();
}

void FEN_Principale::BTN_InfoConnect_Pressed()
{
    const NetBirdModule::NBState state = NetBirdModule::State();
    if (state.Connected < 1)
        return;
    MessageBox(NodeBoxText(state));
}

void FEN_Principale::TREE_Peers_NodeDoubleClick(QTreeWidgetItem *node)
{
    const PeersPtr peers = NetBirdModule::Peers();
    if (!peers || !node)
        return;
    const NBPeer *peer = peers->find(node->text(0));
    if (!peer)
        return;
    MessageBox(PeerBoxText(*peer));
}

void FEN_Principale::BTN_Configuration_Pressed()
{
    FEN_Configure::Instance()->ShowModal(this);
    PopulateTreePeer();
    repaint();
}

void FEN_Principale::IMG_LogoKYPVPN_Opening()
{
    DrawLogoKYP();
}

void FEN_Principale::DrawLogoKYP()
{
    const QSize size(m_IMG_LogoKYPVPN->width(), m_IMG_LogoKYPVPN->height());
    // Throws before the backdrop is touched when the text does not load.
    m_IMG_LogoKYPVPN->setBackdrop(RenderSvgStretched(KYPVPN_LogoSVG(), size));
}
