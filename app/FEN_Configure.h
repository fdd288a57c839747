#pragma once
#include "EdgeLocks.h"

#include <QDialog>
#include <exception>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog where the user enrols this machine in the VPN with a setup key.
// "OK" has the client join the default server with the typed key and closes
// the dialog on success; "Annuler" closes it. The key lives only in the field:
// it is masked, never logged and never stored.
//
// The client's enrolment runs on a thread of its own (up to 10 s): the dialog
// stays painted meanwhile, its controls disabled under a wait cursor, until
// the box that tells the outcome.
class FEN_Configure : public QDialog {
    Q_OBJECT

public:
    // The dialog that is open, or else a new one. A dialog deletes itself when
    // it closes, so each opening after a close starts with an empty field.
    static FEN_Configure *Instance();

    // Shows the dialog modally over parent; returns when it has closed (the
    // dialog is gone by then).
    int ShowModal(QWidget *parent);

    QPushButton *BTN_Valide() const { return m_BTN_Valide; }
    QPushButton *BTN_Annule() const { return m_BTN_Annule; }
    QLineEdit *SAI_Cle() const { return m_SAI_Cle; }
    QLabel *LBL_SAICle() const { return m_LBL_SAICle; }

    bool IsEnrolling() const { return m_enrolling; }

    // The client's output as the failure box shows it: whole, or "[…] " and
    // its last MaxShownOutput characters (the client prints its error last).
    static constexpr qsizetype MaxShownOutput = 4000;
    static QString ShownClientOutput(const QString &output);

public slots:
    void BTN_Valide_Pressed();
    void BTN_Annule_Pressed();

signals:
    // The enrolment's outcome has been told (its box closed).
    void EnrolmentEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    FEN_Configure();
    void CreateControls();
    void SetEnrolling(bool enrolling);
    // output: the enrolment run's own output, shown when it failed.
    void TellOutcome(bool enrolled, const QString &output, std::exception_ptr failure);

    QPushButton *m_BTN_Valide = nullptr;
    QPushButton *m_BTN_Annule = nullptr;
    QLineEdit *m_SAI_Cle = nullptr;
    QLabel *m_LBL_SAICle = nullptr;
    EdgeLocks m_edgeLocks{QSize(362, 92)};
    bool m_closed = false;      // closed, waiting to be deleted: not handed out again
    bool m_enrolling = false;
    // Declared last, so it goes first: when the dialog goes, the client is
    // left to finish by itself and the thread returns at once.
    std::jthread m_enrolment;
};
