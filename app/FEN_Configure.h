#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog where the user enrols this machine in the VPN with a setup key.
// "OK" has the client join the default server with the typed key and closes
// the dialog on success; "Annuler" closes it. The key lives only in the field:
// it is masked, never logged and never stored.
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

public slots:
    void BTN_Valide_Pressed();
    void BTN_Annule_Pressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    FEN_Configure();
    void CreateControls();

    QPushButton *m_BTN_Valide = nullptr;
    QPushButton *m_BTN_Annule = nullptr;
    QLineEdit *m_SAI_Cle = nullptr;
    QLabel *m_LBL_SAICle = nullptr;
    int m_labelRightMargin = 0; // the label keeps this distance to the right edge
    bool m_closed = false;      // closed, waiting to be deleted: not handed out again
};
