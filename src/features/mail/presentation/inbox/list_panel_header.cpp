#include "features/mail/presentation/inbox/list_panel_header.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ostrel {

ListPanelHeader::ListPanelHeader(QWidget* parent)
    : QWidget(parent)
    , m_count(new PlainLabel)
    , m_markAllRead(flatIconButton(QStringLiteral("check"), QStringLiteral("Mark all read"), 16))
{
    const auto& theme = currentTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 12, 6);
    row->setSpacing(8);
    auto* title = new PlainLabel(QStringLiteral("Inbox"));
    title->setFont(OstrelTheme::font(17, QFont::DemiBold, -0.2));
    row->addWidget(title);
    m_count->setFont(OstrelTheme::font(12.5));
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
    row->addWidget(m_count, 0, Qt::AlignBaseline);
    row->addStretch();
    row->addWidget(m_markAllRead);
    connect(m_markAllRead, &QToolButton::clicked, this, &ListPanelHeader::markAllReadRequested);
    setUnreadCount(0);
}

void ListPanelHeader::setUnreadCount(int count)
{
    m_count->setText(count > 0 ? QStringLiteral("%1 unread").arg(count) : QStringLiteral("all read"));
    m_markAllRead->setEnabled(count > 0);
}

} // namespace ostrel
