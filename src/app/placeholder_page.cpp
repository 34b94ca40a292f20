#include "app/placeholder_page.h"

#include "core/theme/ostrel_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(8);
    auto* heading = new QLabel(title);
    heading->setFont(OstrelTheme::font(17, QFont::DemiBold, -0.2));
    layout->addWidget(heading);
    auto* line = new QLabel(QStringLiteral("This view is not available in this version yet."));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    layout->addWidget(line);
    layout->addStretch();
}

} // namespace ostrel
