#include "FEN_Configure.h"

#include "EndOfLine.h"
#include "MessageBox.h"
#include "NetBirdModule.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <limits>

namespace {

// A runaway client can print megabytes: the box shows the beginning only.
constexpr qsizetype MaxShownOutput = 4000;

QString ShownClientOutput(const QString &output)
{
    if (output.size() <= MaxShownOutput)
        return output;
    return output.left(MaxShownOutput) + QStringLiteral(" […]");
}

QPointer<FEN_Configure> &openDialog()
{
    static QPointer<FEN_Configure> dialog;
    return dialog;
}

void setColours(QWidget *w, QPalette::ColorRole backgroundRole, const QColor &background, const QColor &text)
{
    QPalette p = w->palette();
    if (backgroundRole != QPalette::NoRole)
        p.setColor(backgroundRole, background);
    p.setColor(w->foregroundRole(), text);
    w->setPalette(p);
}

} // namespace

FEN_Configure *FEN_Configure::Instance()
{
    QPointer<FEN_Configure> &dialog = openDialog();
    if (!dialog || dialog->m_closed)
        dialog = new FEN_Configure;
    return dialog;
}

FEN_Configure::FEN_Configure()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KYPVPN - Configuration"));
    resize(362, 92);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
}

void FEN_Configure::CreateControls()
{
    m_BTN_Valide = new QPushButton(QStringLiteral("OK"), this);
    m_BTN_Valide->setObjectName(QStringLiteral("BTN_Valide"));
    m_BTN_Valide->setGeometry(271, 58, 80, 22);
    // Return presses "OK" wherever the focus is, never the focused button.
    m_BTN_Valide->setAutoDefault(false);
    m_BTN_Valide->setDefault(true);
    connect(m_BTN_Valide, &QPushButton::clicked, this, &FEN_Configure::BTN_Valide_Pressed);

    m_BTN_Annule = new QPushButton(QStringLiteral("Annuler"), this);
    m_BTN_Annule->setObjectName(QStringLiteral("BTN_Annule"));
    m_BTN_Annule->setGeometry(179, 58, 80, 22);
    m_BTN_Annule->setAutoDefault(false);
    connect(m_BTN_Annule, &QPushButton::clicked, this, &FEN_Configure::BTN_Annule_Pressed);

    m_SAI_Cle = new QLineEdit(this);
    m_SAI_Cle->setObjectName(QStringLiteral("SAI_Cle"));
    m_SAI_Cle->setGeometry(11, 31, 340, 22);
    // The setup key is a secret: masked on screen (which also forbids copying it out).
    m_SAI_Cle->setEchoMode(QLineEdit::Password);
    m_SAI_Cle->setMaxLength(std::numeric_limits<int>::max());
    setColours(m_SAI_Cle, QPalette::Base, Qt::white, Qt::black);

    m_LBL_SAICle = new QLabel(QStringLiteral("Clé de Configuration ..."), this);
    m_LBL_SAICle->setObjectName(QStringLiteral("LBL_SAICle"));
    m_LBL_SAICle->setGeometry(11, 9, 340, 20);
    QFont bold = m_LBL_SAICle->font();
    bold.setBold(true);
    m_LBL_SAICle->setFont(bold);
    m_LBL_SAICle->setFocusPolicy(Qt::NoFocus);
    setColours(m_LBL_SAICle, QPalette::NoRole, {}, Qt::black);
    m_labelRightMargin = width() - m_LBL_SAICle->geometry().right() - 1;

    setTabOrder(m_SAI_Cle, m_BTN_Valide);
    setTabOrder(m_BTN_Valide, m_BTN_Annule);
    m_SAI_Cle->setFocus();
}

int FEN_Configure::ShowModal(QWidget *parent)
{
    if (parent != parentWidget())
        setParent(parent, windowFlags());
    return exec(); // deletes the dialog before returning
}

void FEN_Configure::BTN_Valide_Pressed()
{
    const QString key = m_SAI_Cle->text(); // as typed: blanks are part of it
    if (key.isEmpty())
        return;
    const QString server = NB_URL_Default();
    if (NetBirdModule::NBInit(server, server, key)) {
        MessageBox(QStringLiteral("Configuration Effective !"));
        close();
    } else {
        MessageBox(QStringLiteral("--ERREUR--") + EndOfLine() + ShownClientOutput(NetBirdModule::NBSH_LastMessage()));
    }
}

void FEN_Configure::BTN_Annule_Pressed()
{
    close();
}

void FEN_Configure::keyPressEvent(QKeyEvent *event)
{
    // Escape presses "Annuler" (QDialog would reject without it).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_BTN_Annule->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FEN_Configure::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_LBL_SAICle)
        return;
    // Only the label follows the right edge; every other control stays put.
    const QRect g = m_LBL_SAICle->geometry();
    m_LBL_SAICle->resize(qMax(0, width() - m_labelRightMargin - g.left()), g.height());
}

void FEN_Configure::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}
