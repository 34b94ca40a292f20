#pragma once

#include "core/theme/ostrel_dialog.h"

namespace ostrel {

// "What if I lose my phrase?": what losing it means, and "Got it".
class LostPhraseDialog : public OstrelDialog {
    Q_OBJECT
public:
    explicit LostPhraseDialog(QWidget* parent = nullptr);
};

} // namespace ostrel
