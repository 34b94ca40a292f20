#pragma once

#include <QString>

namespace ostrel {

// A private folder whose files last one run (attachments the user opened):
// it is emptied when made, which clears what a run that crashed left, and
// emptied again when it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(QString path);
    ~ScratchFolder();

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    void empty() const;

    QString m_path;
};

} // namespace ostrel
