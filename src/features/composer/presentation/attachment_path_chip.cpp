/*
 * Draws a small framed chip for one attachment path, with an icon, the shortened file name and a
 * remove button that runs the callback given to the constructor. The chip does not take itself
 * away; that is left to the callback.
 */
#include "features/composer/presentation/attachment_path_chip.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/plain_tool_tip.h"
#include "core/theme/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr int kMaxNameWidth = 220;
constexpr int kIconSize = 15;

} // namespace

AttachmentPathChip::AttachmentPathChip(const QString& path, std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_remove(flatIconButton(QStringLiteral("x"), QStringLiteral("Remove %1").arg(fileNameOf(path)), 14))
{
    const auto& theme = currentTheme();
    setObjectName(QStringLiteral("attachmentPathChip"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // object name in the selector keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#attachmentPathChip { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(theme.surface.name(), theme.line.name()));
    setPlainToolTip(this, path);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 4, 4, 4);
    row->setSpacing(6);
    auto* icon = new PlainLabel;
    icon->setPixmap(ostrelIcon(QStringLiteral("paperclip"), theme.muted, kIconSize).pixmap(kIconSize, kIconSize));
    row->addWidget(icon);
    auto* name = new PlainLabel;
    name->setFont(OstrelTheme::font(12.5));
    // Cutting in the middle keeps the extension in sight; the tooltip carries the full path.
    name->setText(name->fontMetrics().elidedText(fileNameOf(path), Qt::ElideMiddle, kMaxNameWidth));
    row->addWidget(name);
    row->addWidget(m_remove);
    connect(m_remove, &QToolButton::clicked, this, std::move(remove));
}

QString AttachmentPathChip::fileNameOf(const QString& path)
{
    // Both searches give -1 when nothing is found, so a bare name is returned whole. For
    // "C:\docs\a.txt" the cut is 7 and the name starts at 8.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace ostrel
