#pragma once

#include "core/theme/ostrel_panel.h"

#include <QPointer>

namespace ostrel {

// A card: surface, a 1-pixel border, corner radius 10, no shadow. Its whole
// content is replaced when what it shows changes; the old content is hidden
// at once and deleted later, so a button inside it may start the change
// that replaces it.
class CardPanel : public OstrelPanel {
public:
    explicit CardPanel(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QPointer<QWidget> m_content;
};

} // namespace ostrel
