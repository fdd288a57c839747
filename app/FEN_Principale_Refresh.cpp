// The main window's view of the VPN: the state caption, the peer tree, the
// detail boxes, the logo and the configuration dialog.
#include "FEN_Principale.h"

#include "DesktopCanvas.h"
#include "DetailBoxes.h"
#include "FEN_Configure.h"
#include "MessageBox.h"
#include "NetBirdModule.h"
#include "Pictures.h"
#include "SvgLogo.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

QIcon pictureFor(const NBPeer &peer)
{
    if (!peer.Status)
        return IMGPEER_Offline();
    return peer.Direct ? IMGPEER_Direct() : IMGPEER_Relayed();
}

} // namespace

void FEN_Principale::PopulateTreePeer()
{
    m_TREE_Peers->clear();
    m_BTN_InfoConnect->setText(QStringLiteral("-- INCONNU --"));
    if (!m_statusQuery())
        return;
    m_BTN_InfoConnect->setText(QStringLiteral("-- DÉCONNECTÉ --"));

    // One snapshot: the caption and the tree come from the same query, even
    // when the worker publishes another one meanwhile.
    const NetBirdModule::NBState state = NetBirdModule::State();
    if (!state.Peers || state.Connected < 1)
        return;
    m_BTN_InfoConnect->setText(QStringLiteral("-- ") + state.NB_FQDN + QStringLiteral(" --"));

    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(state.Peers->size());
    for (const NBPeer &peer : *state.Peers) {
        auto *node = new QTreeWidgetItem(QStringList{peer.PeerName});
        node->setIcon(0, pictureFor(peer));
        nodes.append(node);
    }
    m_TREE_Peers->addTopLevelItems(nodes);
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
