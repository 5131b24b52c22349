/*
 * Lays out a whole compound file in memory around one stream. All sector counts and start numbers
 * are worked out first, then the allocation table is filled from them, and finally the bytes are
 * appended in that same sector order. Nothing is patched afterwards, so the order of the writes
 * must match the computed numbers: sector n begins at byte 512 * (n + 1), after the header.
 */
#include "ArquivoComposto.h"

#include <vector>

#include "BytesLE.h"

namespace planilha {

namespace {

constexpr quint32 SetorLivre = 0xFFFFFFFF;
constexpr quint32 FimDaCadeia = 0xFFFFFFFE;
constexpr quint32 SetorDaFat = 0xFFFFFFFD;
constexpr quint32 SetorDaDifat = 0xFFFFFFFC;
constexpr quint32 SemEntrada = 0xFFFFFFFF;

constexpr qint64 TamanhoSetor = 512;
constexpr qint64 TamanhoMiniSetor = 64;
// Streams shorter than this live in the mini stream, in 64-byte sectors.
constexpr qint64 LimiteMiniFluxo = 4096;
constexpr quint32 IdsPorSetor = TamanhoSetor / 4;
constexpr quint32 FatNoCabecalho = 109;

enum TipoEntrada : quint8 { Vazia = 0, Fluxo = 2, Raiz = 5 };

// Rounds up: 1000 bytes in 512-byte sectors give 1511 / 512 = 2, and 0 bytes give 0.
quint32 setoresPara(qint64 bytes, qint64 tamanho) { return quint32((bytes + tamanho - 1) / tamanho); }

// Appends one 128-byte entry, four to a sector. The name field is 64 bytes including the NUL, so a
// name may have at most 31 UTF-16 units.
void entradaDiretorio(BytesLE& d, const QString& nome, TipoEntrada tipo, quint32 filho, quint32 inicio,
                      quint64 tamanho) {
    d.caracteres(nome, false).zeros(64 - 2 * nome.size());
    d.u16(nome.isEmpty() ? 0 : quint16(2 * (nome.size() + 1)));  // with the terminating NUL
    d.u8(tipo).u8(tipo == Vazia ? 0 : 1);                        // 1: black, the colour of a lone node
    d.u32(SemEntrada).u32(SemEntrada).u32(filho);
    d.zeros(16).u32(0).zeros(16);  // class id, state bits, creation and change times
    d.u32(inicio).u64(tamanho);
}

// A non-zero filler goes in four bytes at a time, so the size must already be a multiple of 4 or
// the loop would step over the boundary. Zero goes byte by byte and suits any length.
void completaSetor(BytesLE& b, quint32 preenchimento = 0) {
    while (b.size() % TamanhoSetor) preenchimento ? b.u32(preenchimento) : b.u8(0);
}

}  // namespace

QByteArray arquivoComposto(const QString& nomeFluxo, const QByteArray& fluxo) {
    const qint64 tamanho = fluxo.size();
    const bool mini = tamanho < LimiteMiniFluxo;
    const quint32 miniSetores = mini ? setoresPara(tamanho, TamanhoMiniSetor) : 0;

    // Sector order: the stream (or the mini stream holding it), the mini FAT,
    // the directory, the FAT, the DIFAT.
    const quint32 setoresDados = setoresPara(mini ? miniSetores * TamanhoMiniSetor : tamanho, TamanhoSetor);
    const quint32 setoresMiniFat = setoresPara(qint64(miniSetores) * 4, TamanhoSetor);
    const quint32 inicioMiniFat = setoresDados;
    const quint32 inicioDiretorio = inicioMiniFat + setoresMiniFat;
    const quint32 inicioFat = inicioDiretorio + 1;
    // The FAT maps its own sectors and the DIFAT's too: grow both until they fit.
    quint32 setoresFat = 0, setoresDifat = 0;
    for (;;) {
        // With inicioFat = 128 the passes give 1, then 2 (129 entries), then 2 again, which ends
        // the loop.
        const quint32 fat = setoresPara(inicioFat + setoresFat + setoresDifat, IdsPorSetor);
        // The header lists the first 109 FAT sectors. Each DIFAT sector lists 127 more, its last
        // slot being the link to the next one.
        const quint32 difat = fat > FatNoCabecalho ? setoresPara(fat - FatNoCabecalho, IdsPorSetor - 1) : 0;
        if (fat == setoresFat && difat == setoresDifat) break;
        setoresFat = fat;
        setoresDifat = difat;
    }
    const quint32 inicioDifat = inicioFat + setoresFat;

    std::vector<quint32> fat(std::size_t(setoresFat) * IdsPorSetor, SetorLivre);
    const auto cadeia = [](std::vector<quint32>& tabela, quint32 inicio, quint32 quantos) {
        // Each entry holds the number of the sector after it: start 5 and count 3 give 5 -> 6, 6
        // -> 7, 7 -> end. A count of 0 writes nothing.
        for (quint32 i = 0; i < quantos; ++i) tabela[inicio + i] = i + 1 < quantos ? inicio + i + 1 : FimDaCadeia;
    };
    cadeia(fat, 0, setoresDados);
    cadeia(fat, inicioMiniFat, setoresMiniFat);
    cadeia(fat, inicioDiretorio, 1);
    for (quint32 i = 0; i < setoresFat; ++i) fat[inicioFat + i] = SetorDaFat;
    for (quint32 i = 0; i < setoresDifat; ++i) fat[inicioDifat + i] = SetorDaDifat;

    BytesLE arquivo;
    arquivo.u32(0xE011CFD0).u32(0xE11AB1A1);  // signature D0 CF 11 E0 A1 B1 1A E1
    // The 9 and the 6 are powers of two: 512-byte sectors and 64-byte mini sectors.
    arquivo.zeros(16).u16(0x003E).u16(0x0003).u16(0xFFFE).u16(9).u16(6).zeros(6);
    arquivo.u32(0).u32(setoresFat).u32(inicioDiretorio).u32(0).u32(quint32(LimiteMiniFluxo));
    arquivo.u32(setoresMiniFat ? inicioMiniFat : FimDaCadeia).u32(setoresMiniFat);
    arquivo.u32(setoresDifat ? inicioDifat : FimDaCadeia).u32(setoresDifat);
    for (quint32 i = 0; i < FatNoCabecalho; ++i) arquivo.u32(i < setoresFat ? inicioFat + i : SetorLivre);

    // The padding also completes the mini stream: 100 bytes take two mini sectors, both inside the
    // one 512-byte sector written here.
    arquivo.bytes(fluxo);
    completaSetor(arquivo);

    if (setoresMiniFat) {
        std::vector<quint32> miniFat(miniSetores);
        cadeia(miniFat, 0, miniSetores);
        for (quint32 id : miniFat) arquivo.u32(id);
        completaSetor(arquivo, SetorLivre);
    }

    const bool temMiniFluxo = miniSetores > 0;
    // The root entry owns the mini stream, so its size is counted in whole mini sectors. Its
    // child, 1, is the index of the stream's entry below.
    entradaDiretorio(arquivo, QStringLiteral("Root Entry"), Raiz, 1, temMiniFluxo ? 0 : FimDaCadeia,
                     quint64(miniSetores) * TamanhoMiniSetor);
    // The start is 0 in both layouts: mini sector 0 for a short stream, regular sector 0 for a
    // long one.
    entradaDiretorio(arquivo, nomeFluxo, Fluxo, SemEntrada, tamanho ? 0 : FimDaCadeia, quint64(tamanho));
    // Two blank entries fill the directory's single sector.
    entradaDiretorio(arquivo, {}, Vazia, SemEntrada, 0, 0);
    entradaDiretorio(arquivo, {}, Vazia, SemEntrada, 0, 0);

    for (quint32 id : fat) arquivo.u32(id);

    for (quint32 k = 0; k < setoresDifat; ++k) {
        for (quint32 j = 0; j < IdsPorSetor - 1; ++j) {
            // Numbering goes on where the header stopped: k = 1, j = 0 gives FAT sector 109 + 127
            // = 236.
            const quint32 i = FatNoCabecalho + k * (IdsPorSetor - 1) + j;
            arquivo.u32(i < setoresFat ? inicioFat + i : SetorLivre);
        }
        arquivo.u32(k + 1 < setoresDifat ? inicioDifat + k + 1 : FimDaCadeia);
    }
    return arquivo.dados();
}

}  // namespace planilha
