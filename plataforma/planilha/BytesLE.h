#pragma once
#include <QByteArray>
#include <QString>
#include <cstring>

namespace planilha {

// Bytes in little-endian order, as both the compound file and the BIFF
// records keep their numbers.
class BytesLE {
public:
    BytesLE& u8(quint8 v) { return anexa(&v, 1); }
    BytesLE& u16(quint16 v) { return inteiro(v, 2); }
    BytesLE& u32(quint32 v) { return inteiro(v, 4); }
    BytesLE& u64(quint64 v) { return inteiro(v, 8); }
    BytesLE& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u64(bits);
    }
    BytesLE& zeros(qsizetype n) {
        bytes_.append(n, '\0');
        return *this;
    }
    BytesLE& bytes(const QByteArray& b) {
        bytes_.append(b);
        return *this;
    }
    // The characters alone: one byte each when compact (all below U+0100),
    // else UTF-16LE.
    BytesLE& caracteres(QStringView texto, bool compacto) {
        for (QChar c : texto) compacto ? u8(quint8(c.unicode())) : u16(c.unicode());
        return *this;
    }
    void poe32(qsizetype posicao, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes_[posicao + i] = char((v >> (8 * i)) & 0xFF);
    }

    qsizetype size() const { return bytes_.size(); }
    const QByteArray& dados() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    BytesLE& inteiro(quint64 v, int n) {
        for (int i = 0; i < n; ++i) bytes_.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    BytesLE& anexa(const void* p, qsizetype n) {
        bytes_.append(static_cast<const char*>(p), n);
        return *this;
    }

    QByteArray bytes_;
};

}  // namespace planilha
