#pragma once

#include <QByteArray>

#include <cstddef>

namespace ostrel {

// Overwrites memory with zeros in a way the compiler cannot drop.
void secureZero(void* memory, std::size_t size);

// Key material in a byte array that is overwritten with zeros when it goes
// away, so a key or seed does not linger in freed memory. It detaches on
// construction: copies taken before wrapping are the caller's to wipe.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        m_bytes.detach();
    }
    explicit SecretBytes(qsizetype size)
        : m_bytes(size, '\0')
    {
    }
    ~SecretBytes() { wipe(); }

    SecretBytes(const SecretBytes& other)
        : m_bytes(other.m_bytes)
    {
        m_bytes.detach();
    }
    SecretBytes& operator=(const SecretBytes& other)
    {
        if (this != &other) {
            wipe();
            m_bytes = other.m_bytes;
            m_bytes.detach();
        }
        return *this;
    }
    SecretBytes(SecretBytes&& other) noexcept
        : m_bytes(std::move(other.m_bytes))
    {
    }
    SecretBytes& operator=(SecretBytes&& other) noexcept
    {
        if (this != &other) {
            wipe();
            m_bytes = std::move(other.m_bytes);
        }
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(m_bytes.data()); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }
    qsizetype size() const { return m_bytes.size(); }

private:
    void wipe()
    {
        // Only a buffer of our own is ours to overwrite.
        if (!m_bytes.isEmpty() && m_bytes.isDetached()) {
            secureZero(m_bytes.data(), std::size_t(m_bytes.size()));
        }
        m_bytes.clear();
    }

    QByteArray m_bytes;
};

} // namespace ostrel
