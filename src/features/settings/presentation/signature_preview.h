#pragma once

#include <QFrame>

class QLabel;

namespace ostrel {

class MailBodyView;

// The live preview of a signature being typed: a bordered box showing the
// text rendered as sanitised HTML (images and every other outside resource
// rendered as nothing), or "No signature." while the text is blank.
class SignaturePreview : public QFrame {
public:
    explicit SignaturePreview(QWidget* parent = nullptr);

    void showSignature(const QString& html);

    MailBodyView* rendering() const { return m_rendering; }
    QLabel* emptyLine() const { return m_empty; }

private:
    MailBodyView* m_rendering;
    QLabel* m_empty;
};

} // namespace ostrel
