#!/usr/bin/env python3
"""The layer check against a small tree with one of each wrong-way include."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_layers  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture")
WIDGET_FILES = {"features/mail/presentation/inbox_screen.h", "core/theme/panel.h"}
CORE_FILES = {
    "core/async/other.h",
    "core/async/task.h",
    "features/accounts/data/accounts.h",
    "features/composer/data/drafts.h",
    "features/mail/data/store/database_store.h",
    "features/mail/domain/message_store.h",
    "features/mail/presentation/mail_controller.h",
    "features/screening/domain/sender_rule.h",
}


class CheckLayersTest(unittest.TestCase):
    def test_reports_each_wrong_way_include_and_the_cycle(self):
        problems = check_layers.check(
            os.path.join(FIXTURE, "src"), CORE_FILES, WIDGET_FILES, {"QWidget", "QLabel"}
        )
        self.assertEqual(
            problems,
            [
                "core/async/other.h:1: #include \"features/mail/domain/message_store.h\": "
                "core includes only core (core -> domain)",
                "features/composer/data/drafts.h:1: #include \"features/mail/data/store/database_store.h\": "
                "features reach each other's data only through their domain (data -> data)",
                "features/mail/data/store/database_store.h:2: #include \"../../presentation/mail_controller.h\": "
                "data never includes presentation (data -> controller)",
                "features/mail/presentation/inbox_screen.h:3: #include \"features/mail/data/store/database_store.h\": "
                "screens never include data (stores, providers, clients) (widget -> data)",
                "features/mail/presentation/mail_controller.h:2: #include <QWidget>: "
                "the non-widget library never includes QtWidgets",
                "features/mail/presentation/mail_controller.h:3: #include <QtWidgets/QLabel>: "
                "the non-widget library never includes QtWidgets",
                "features/screening/domain/sender_rule.h:1: #include \"features/mail/domain/message_store.h\": "
                "screening is below mail in the order of features (domain -> domain)",
                "include cycle: features/mail/domain -> features/screening/domain -> features/mail/domain",
            ],
        )

    def test_the_allowed_directions_pass(self):
        problems = check_layers.check(
            os.path.join(FIXTURE, "src"), CORE_FILES, WIDGET_FILES, set()
        )
        allowed = [p for p in problems if p.startswith(("app/", "core/theme", "features/accounts"))]
        self.assertEqual(allowed, [])

    def test_text_reaches_labels_and_tool_tips_only_through_the_helpers(self):
        problems = check_layers.text_problems(os.path.join(FIXTURE, "src"))
        where = "features/mail/presentation/sender_line.cpp"
        self.assertEqual(
            problems,
            [
                f"{where}:2: auto* name = new QLabel(subject);: labels are PlainLabel",
                f"{where}:4: name->setTextFormat(Qt::RichText);: only PlainLabel sets a text format",
                f"{where}:5: name->setToolTip(address);: tool tips go through setPlainToolTip or showPlainToolTip",
                f"{where}:7: QToolTip::showText(position, address, name);: "
                "tool tips go through setPlainToolTip or showPlainToolTip",
                f"{where}:8: class Preview : public QLabel {{: labels are PlainLabel",
                f"{where}:9: QLabel probe;: labels are PlainLabel",
                f"{where}:11: QMessageBox::warning(nullptr, subject, text);: "
                "these render text as HTML; use OstrelDialog",
                f"{where}:12: const QUrl help(\"https://example.com/help\"); name->setToolTip(help.toString());: "
                "tool tips go through setPlainToolTip or showPlainToolTip",
            ],
        )


if __name__ == "__main__":
    unittest.main()
