#include "core/theme/card_panel.h"

#include <QLayout>

namespace ostrel {

namespace {

constexpr int kRadius = 10;

} // namespace

CardPanel::CardPanel(QWidget* parent)
    : OstrelPanel(parent, kRadius)
{
    layout()->setContentsMargins(0, 0, 0, 0);
}

void CardPanel::setContent(QWidget* content)
{
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    layout()->addWidget(content);
    // At once, not when the layout's queued show comes: no frame without content.
    if (isVisible()) {
        content->show();
    }
}

} // namespace ostrel
