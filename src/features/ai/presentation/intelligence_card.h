#pragma once

#include "core/async/task_scope.h"
#include "core/theme/card_panel.h"
#include "features/ai/presentation/ai_settings_controller.h"
#include "features/ai/presentation/local_model_dialog.h"

#include <functional>
#include <memory>

class QPushButton;

namespace ostrel {

class ListTile;

// Where the compose window's AI help runs: "Included AI", "My own AI
// provider" or "Local model", the chosen one checked. Choosing one that
// lacks its key or model asks for it first. Reads the stored choice once,
// when the card is made.
class IntelligenceCard : public CardPanel {
    Q_OBJECT
public:
    IntelligenceCard(std::shared_ptr<AiSettingsController> ai, LocalModelTest testLocalModel,
                     QWidget* parent = nullptr);
    ~IntelligenceCard() override;

    // The three choices, in their order, and whether each is checked.
    QList<ListTile*> choices() const;
    static bool isChecked(const ListTile* choice);

    // The subtitles of the own-provider and local-model choices.
    static QString personalSubtitle(const AiSettings& settings);
    static QString localSubtitle(const AiSettings& settings);

private:
    void showSettings(const AiSettings& settings);
    ListTile* choice(const QString& icon, const QString& title, const QString& subtitle, bool checked);
    // The actions of the choice above them, lined up with its title.
    QWidget* buttonRow(std::initializer_list<QPushButton*> buttons);
    QPushButton* actionButton(const QString& label, std::function<void()> onClick);
    QCoro::Task<void> choosePersonal();
    QCoro::Task<void> chooseLocal();
    QCoro::Task<void> askKey();
    QCoro::Task<void> askLocalModel();

    std::shared_ptr<AiSettingsController> m_ai;
    LocalModelTest m_testLocalModel;
    TaskScope m_scope;
};

} // namespace ostrel
