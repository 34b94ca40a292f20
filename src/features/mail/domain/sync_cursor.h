#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel {

// A cursor value: JSON null, an integer or text.
using CursorValue = std::variant<std::monostate, qint64, QString>;

// The opaque position of an incremental sync. Only the backend that wrote it
// reads it; keys keep the order they were written in. Empty means never synced.
class SyncCursorData {
public:
    using Entries = std::vector<std::pair<QString, CursorValue>>;

    SyncCursorData() = default;
    explicit SyncCursorData(Entries values)
        : m_values(std::move(values))
    {
    }

    const Entries& values() const { return m_values; }
    bool isEmpty() const { return m_values.empty(); }

    const CursorValue* find(const QString& key) const
    {
        for (const auto& [name, value] : m_values) {
            if (name == key) {
                return &value;
            }
        }
        return nullptr;
    }

    std::optional<QString> text(const QString& key) const
    {
        const auto* value = find(key);
        if (value == nullptr || !std::holds_alternative<QString>(*value)) {
            return std::nullopt;
        }
        return std::get<QString>(*value);
    }

    std::optional<qint64> integer(const QString& key) const
    {
        const auto* value = find(key);
        if (value == nullptr || !std::holds_alternative<qint64>(*value)) {
            return std::nullopt;
        }
        return std::get<qint64>(*value);
    }

    bool operator==(const SyncCursorData&) const = default;

private:
    Entries m_values;
};

} // namespace ostrel
