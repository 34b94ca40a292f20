#pragma once

#include "core/theme/card_panel.h"

namespace ostrel {

// Three fixed statements about where mail, AI requests and trackers stand;
// nothing in it can be pressed.
class PrivacyCard : public CardPanel {
public:
    explicit PrivacyCard(QWidget* parent = nullptr);
};

} // namespace ostrel
