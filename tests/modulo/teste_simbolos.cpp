// The built module as the dynamic loader sees it: its table of dynamic
// symbols, read straight from the ELF file.
#include <elf.h>
#include <gmock/gmock.h>

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <set>
#include <string>

namespace {

template <class T>
T le(const QByteArray& bytes, size_t posicao) {
    T valor{};
    if (posicao + sizeof(T) <= size_t(bytes.size())) std::memcpy(&valor, bytes.constData() + posicao, sizeof(T));
    return valor;
}

// The names the library defines and lets other objects bind to.
std::set<std::string> simbolosExportados(const QString& caminho) {
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
    const QByteArray elf = arquivo.readAll();
    const auto cabecalho = le<Elf64_Ehdr>(elf, 0);
    EXPECT_EQ(std::memcmp(cabecalho.e_ident, ELFMAG, SELFMAG), 0);
    EXPECT_EQ(cabecalho.e_ident[EI_CLASS], ELFCLASS64);
    std::set<std::string> nomes;
    for (size_t s = 0; s < cabecalho.e_shnum; ++s) {
        const auto secao = le<Elf64_Shdr>(elf, cabecalho.e_shoff + s * cabecalho.e_shentsize);
        if (secao.sh_type != SHT_DYNSYM) continue;
        const auto textos = le<Elf64_Shdr>(elf, cabecalho.e_shoff + secao.sh_link * cabecalho.e_shentsize);
        for (size_t i = 1; i < secao.sh_size / sizeof(Elf64_Sym); ++i) {
            const auto simbolo = le<Elf64_Sym>(elf, secao.sh_offset + i * sizeof(Elf64_Sym));
            if (simbolo.st_shndx == SHN_UNDEF) continue;
            const unsigned ligacao = ELF64_ST_BIND(simbolo.st_info);
            if (ligacao == STB_LOCAL || ELF64_ST_VISIBILITY(simbolo.st_other) != STV_DEFAULT) continue;
            const size_t nome = textos.sh_offset + simbolo.st_name;
            if (nome < size_t(elf.size())) nomes.insert(std::string(elf.constData() + nome));
        }
    }
    return nomes;
}

}  // namespace

TEST(SimbolosDoModulo, SoAsTresFuncoesDoHostSaoExportadas) {
    // Weak template instances of the static libraries would otherwise leave
    // too, and the host's loader could bind its own copies to the module's.
    EXPECT_THAT(simbolosExportados(QStringLiteral(KAVRO_MODULO)),
                ::testing::UnorderedElementsAre("DBSync", "Ex_F_IntegracaoPedidosRoteirizacao", "LibExit"));
}
