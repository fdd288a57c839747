#include "FEN_Configure.h"

#include "BackgroundJob.h"
#include "Colours.h"
#include "DesktopServices.h"
#include "EndOfLine.h"
#include "ExceptionBoundary.h"
#include "MessageBox.h"
#include "NetBirdModule.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <limits>
#include <utility>

namespace {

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

QString FEN_Configure::ShownClientOutput(const QString &output)
{
    // A runaway client can print megabytes; what matters is its last line.
    if (output.size() <= MaxShownOutput)
        return output;
    return QStringLiteral("[…] ") + output.right(MaxShownOutput);
}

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
    setColours(m_SAI_Cle, QPalette::Base, Colours::FieldBackground, Colours::FieldText);

    m_LBL_SAICle = new QLabel(QStringLiteral("Clé de Configuration ..."), this);
    m_LBL_SAICle->setObjectName(QStringLiteral("LBL_SAICle"));
    m_LBL_SAICle->setGeometry(11, 9, 340, 20);
    QFont bold = m_LBL_SAICle->font();
    bold.setBold(true);
    m_LBL_SAICle->setFont(bold);
    m_LBL_SAICle->setFocusPolicy(Qt::NoFocus);
    setColours(m_LBL_SAICle, QPalette::NoRole, {}, Colours::FieldText);
    // Only the label follows the dialog's right edge; every other control stays put.
    m_edgeLocks.lock(m_LBL_SAICle, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);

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
    if (m_enrolling)
        return;
    const QString key = m_SAI_Cle->text(); // as typed: blanks are part of it
    if (key.isEmpty())
        return;
    SetEnrolling(true);
    const QString server = NB_URL_Default();
    // The answer comes back with this run's own output: the module's last
    // message may hold a status query's by the time the box is made.
    StartBackgroundJob(
        m_enrolment, this,
        [server, key](std::stop_token stop) {
            std::pair<bool, QString> outcome;
            outcome.first = NetBirdModule::NBInit(server, server, key, std::move(stop), &outcome.second);
            return outcome;
        },
        [this](std::pair<bool, QString> outcome, std::exception_ptr failure) {
            TellOutcome(outcome.first, outcome.second, failure);
        });
}

void FEN_Configure::TellOutcome(bool enrolled, const QString &output, std::exception_ptr failure)
{
    SetEnrolling(false);
    if (failure)
        ReportException(failure);
    else if (enrolled)
        MessageBox(QStringLiteral("Configuration Effective !"));
    else
        MessageBox(QStringLiteral("--ERREUR--") + EndOfLine() + ShownClientOutput(output));
    emit EnrolmentEnded();
    if (enrolled && !failure)
        close();
}

void FEN_Configure::SetEnrolling(bool enrolling)
{
    m_enrolling = enrolling;
    m_BTN_Valide->setEnabled(!enrolling);
    m_BTN_Annule->setEnabled(!enrolling);
    m_SAI_Cle->setEnabled(!enrolling);
    if (enrolling) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
        m_SAI_Cle->setFocus(); // ready for a corrected key
    }
}

void FEN_Configure::closeEvent(QCloseEvent *event)
{
    // Not closed under a running enrolment (its outcome is still to be
    // told), unless the program is quitting.
    if (m_enrolling && !Desktop::QuitRequested()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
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
    m_edgeLocks.relayout(event->size());
}

void FEN_Configure::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}
