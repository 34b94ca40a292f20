// The whole window over a real object graph (the database store, the
// keyring of the private D-Bus session): where the compose window opens
// from, and that closing the window keeps what was being written.

#include "app/object_graph.h"
#include "app/ostrel_app.h"
#include "features/composer/presentation/composer_form.h"
#include "features/composer/presentation/composer_sheet.h"
#include "features/composer/presentation/drafts_list_view.h"
#include "features/composer/presentation/drafts_screen.h"
#include "support/await.h"
#include "support/event_loop_waits.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::settle;
using testing::waitUntil;

// Drives the window with key presses, clicks and direct calls, over a graph whose database lives
// in a temporary directory. SetUp registers one account and lets the mail engine restore before
// the window is built, so the composer can find a sender. Both tests wait for that sender before
// typing. What was typed is then read back from the graph's draft query, or from a composer
// reopened out of the drafts list.
const QString kAccount = QStringLiteral("ann@example.test");

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ObjectGraphSettings settings;
        settings.dataDirectory = m_dir.path();
        // The test's name is part of the service name, so keyring entries left by one test are not
        // met by another.
        settings.secureStoreService = QStringLiteral("ostrel-test-window-")
            + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_graph = std::make_unique<ObjectGraph>(settings);
        auto store = await(m_graph->messageStore());
        await(store->registerAccount(kAccount, QStringLiteral("imap_smtp")));
        await(m_graph->mail()->ensureRestored());
        m_window = std::make_unique<OstrelApp>(*m_graph, false);
        m_window->show();
        settle();
    }

    void TearDown() override
    {
        // The window was built over the graph and its engine, so it goes before the engine is
        // disposed. The graph itself is released last, with the fixture.
        m_window.reset();
        m_graph->mail()->dispose();
        settle();
    }

    // Looked up anew on each call, and null while no composer is open.
    ComposerSheet* composer() const { return m_window->findChild<ComposerSheet*>(); }
    QList<LocalDraft> drafts() { return await(m_graph->mailQueries()->allDrafts()); }

    QTemporaryDir m_dir;
    std::unique_ptr<ObjectGraph> m_graph;
    std::unique_ptr<OstrelApp> m_window;
};

TEST_F(AppWindowTest, CtrlNOpensOneComposerAndClosingTheWindowKeepsWhatWasTyped)
{
    // Real key presses go to the focused widget, so the shortcut has to work from there; the
    // window takes the key when nothing has focus.
    QTest::keyClick(m_window->focusWidget() ? m_window->focusWidget() : m_window.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    auto* sheet = composer();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(m_window->openComposer(std::nullopt, std::nullopt), sheet) << "one compose window at a time";
    ASSERT_TRUE(waitUntil([&] { return sheet->sender().has_value(); }));
    sheet->form()->subject()->setText(QStringLiteral("Half-written"));

    m_window->close();
    // The window can stay visible for a while after close(), so the drafts are read only once it
    // is hidden.
    ASSERT_TRUE(waitUntil([&] { return !m_window->isVisible(); }));
    const auto saved = drafts();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().subject, QStringLiteral("Half-written"));
}

TEST_F(AppWindowTest, TheDraftsRouteReopensADraftInTheComposer)
{
    auto* sheet = m_window->openComposer(std::nullopt, std::nullopt);
    // Without a known sender nothing could be saved.
    ASSERT_TRUE(waitUntil([&] { return sheet->sender().has_value(); }));
    sheet->form()->subject()->setText(QStringLiteral("Later"));
    // Awaited so that the draft is stored before the drafts route lists it.
    await(sheet->dismiss());

    m_window->navigate(QStringLiteral("/drafts"));
    auto* screen = m_window->findChild<DraftsScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->content() == DraftsScreen::Content::list; }));
    auto* list = screen->list();
    // The draft is at row 1 of the model, not row 0. visualRect answers in viewport coordinates,
    // so the viewport has to take the click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    settle();
    ASSERT_NE(composer(), nullptr);
    EXPECT_EQ(composer()->form()->subject()->text(), QStringLiteral("Later"));
}

} // namespace
} // namespace ostrel
