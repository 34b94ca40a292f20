#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace ostrel {

class ElidedLabel;
class FlowLayout;
class ProgressRing;

// The compose window's controls, laid out top to bottom: header, From, To
// (with its Cc and Bcc buttons), Cc, Bcc, Subject, Body, the action row,
// attachment chips, the signature row, the error line and the suggestion
// box. It only shows things; the sheet decides what they say and do.
class ComposerForm : public QWidget {
    Q_OBJECT
public:
    explicit ComposerForm(QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* credits() const { return m_credits; }
    QToolButton* closeButton() const { return m_close; }
    QWidget* fromRow() const { return m_fromRow; }
    QComboBox* from() const { return m_from; }
    QLineEdit* to() const { return m_to; }
    QPushButton* ccButton() const { return m_ccButton; }
    QPushButton* bccButton() const { return m_bccButton; }
    QWidget* ccRow() const { return m_ccRow; }
    QLineEdit* cc() const { return m_cc; }
    QWidget* bccRow() const { return m_bccRow; }
    QLineEdit* bcc() const { return m_bcc; }
    QLineEdit* subject() const { return m_subject; }
    QPlainTextEdit* body() const { return m_body; }
    QPushButton* improve() const { return m_improve; }
    ProgressRing* improveRing() const { return m_improveRing; }
    QToolButton* writingActions() const { return m_actions; }
    QPushButton* cancelAi() const { return m_cancelAi; }
    QToolButton* attach() const { return m_attach; }
    QPushButton* send() const { return m_send; }
    QWidget* chipsRow() const { return m_chipsRow; }
    FlowLayout* chips() const { return m_chips; }
    QWidget* signatureRow() const { return m_signatureRow; }
    QCheckBox* includeSignature() const { return m_includeSignature; }
    ElidedLabel* signatureText() const { return m_signatureText; }
    QLabel* error() const { return m_error; }
    QWidget* suggestionBox() const { return m_suggestionBox; }
    QLabel* suggestion() const { return m_suggestion; }
    QPushButton* useSuggestion() const { return m_useSuggestion; }
    QPushButton* keepMine() const { return m_keepMine; }
    QLabel* creditsUsed() const { return m_creditsUsed; }

    // The send button's face: "Send", or "Sending…" with a ring.
    void showSending(bool sending);

private:
    QWidget* header();
    // A borderless field over a rule, with its name in front when `labelled`,
    // else as its hint.
    QWidget* fieldRow(const QString& hint, QLineEdit* field, bool labelled, QWidget* trailing = nullptr);
    QWidget* actionRow();
    QWidget* signatureLine();
    QWidget* suggestionPanel();

    QLabel* m_title;
    QLabel* m_credits;
    QToolButton* m_close;
    QWidget* m_fromRow;
    QComboBox* m_from;
    QLineEdit* m_to;
    QPushButton* m_ccButton;
    QPushButton* m_bccButton;
    QWidget* m_ccRow;
    QLineEdit* m_cc;
    QWidget* m_bccRow;
    QLineEdit* m_bcc;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QPushButton* m_improve;
    ProgressRing* m_improveRing;
    QToolButton* m_actions;
    QPushButton* m_cancelAi;
    QToolButton* m_attach;
    QPushButton* m_send;
    ProgressRing* m_sendRing;
    QWidget* m_chipsRow;
    FlowLayout* m_chips;
    QWidget* m_signatureRow;
    QCheckBox* m_includeSignature;
    ElidedLabel* m_signatureText;
    QLabel* m_error;
    QWidget* m_suggestionBox;
    QLabel* m_suggestion;
    QPushButton* m_useSuggestion;
    QPushButton* m_keepMine;
    QLabel* m_creditsUsed;
};

} // namespace ostrel
