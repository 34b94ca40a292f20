#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace ostrel {

// A file about to be attached: its name (the text after the last "/" or
// "\") and a mark that takes it off the message.
class AttachmentPathChip : public QWidget {
public:
    AttachmentPathChip(const QString& path, std::function<void()> remove, QWidget* parent = nullptr);

    static QString fileNameOf(const QString& path);

    const QString& path() const { return m_path; }
    QToolButton* removeButton() const { return m_remove; }

private:
    QString m_path;
    QToolButton* m_remove;
};

} // namespace ostrel
