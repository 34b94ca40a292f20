#include "support/server_script.h"

namespace ostrel::testing {

ServerScript& ServerScript::send(const QByteArray& line)
{
    m_steps.append({Step::Kind::send, line});
    return *this;
}

ServerScript& ServerScript::expect(const QByteArray& line)
{
    m_steps.append({Step::Kind::expect, line});
    return *this;
}

ServerScript& ServerScript::expectMessageData()
{
    m_steps.append({Step::Kind::expectMessageData, {}});
    return *this;
}

ServerScript& ServerScript::trickle(const QByteArray& line, std::chrono::milliseconds perByte)
{
    m_steps.append({Step::Kind::trickle, line, perByte});
    return *this;
}

ServerScript& ServerScript::hangUp()
{
    m_steps.append({Step::Kind::hangUp, {}});
    return *this;
}

} // namespace ostrel::testing
