#include "core/storage/scratch_folder.h"

#include "core/storage/private_files.h"

#include <QDir>

namespace ostrel {

ScratchFolder::ScratchFolder(QString path)
    : m_path(std::move(path))
{
    empty();
    private_files::makePrivateDirectory(m_path);
}

ScratchFolder::~ScratchFolder()
{
    empty();
}

void ScratchFolder::empty() const
{
    QDir(m_path).removeRecursively();
}

} // namespace ostrel
