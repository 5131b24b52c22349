#include "tests/apoio/ImpressorasFalsas.h"

#include <httplib.h>

#include <QtEndian>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace apoio {

namespace {

// IPP (RFC 8010) as far as a print client needs it: requests read into
// attributes by name, answers written with the attributes asked for.
enum : uint8_t {
    GrupoOperacao = 0x01,
    GrupoTrabalho = 0x02,
    FimAtributos = 0x03,
    GrupoImpressora = 0x04,
    TagInteiro = 0x21,
    TagBooleano = 0x22,
    TagEnum = 0x23,
    TagTexto = 0x41,
    TagNome = 0x42,
    TagPalavra = 0x44,
    TagUri = 0x45,
    TagCharset = 0x47,
    TagIdioma = 0x48,
    TagFormato = 0x49,
};
enum : uint16_t {
    OpPrintJob = 0x0002,
    OpCreateJob = 0x0005,
    OpSendDocument = 0x0006,
    OpGetJobAttributes = 0x0009,
    OpGetPrinterAttributes = 0x000B,
    OpCupsGetDefault = 0x4001,
    OpCupsGetPrinters = 0x4002,
};
enum : uint16_t { Sucesso = 0x0000, NaoEncontrado = 0x0406, NaoSuportada = 0x0501 };

struct Pedido {
    uint16_t versao = 0x0200, operacao = 0;
    uint32_t id = 0;
    std::map<std::string, std::vector<std::string>> atributos;
    std::string documento;

    std::string primeiro(const std::string& nome) const {
        auto it = atributos.find(nome);
        return it == atributos.end() || it->second.empty() ? std::string() : it->second.front();
    }
};

bool le(const std::string& corpo, Pedido& p) {
    if (corpo.size() < 9) return false;
    const auto u16 = [&](size_t i) { return uint16_t(uint8_t(corpo[i]) << 8 | uint8_t(corpo[i + 1])); };
    p.versao = u16(0);
    p.operacao = u16(2);
    p.id = uint32_t(u16(4)) << 16 | u16(6);
    size_t i = 8;
    std::string ultimo;
    while (i < corpo.size()) {
        const uint8_t tag = uint8_t(corpo[i++]);
        if (tag == FimAtributos) {
            p.documento = corpo.substr(i);
            return true;
        }
        if (tag < 0x10) continue;  // the next group
        if (i + 2 > corpo.size()) return false;
        const size_t n = u16(i);
        i += 2;
        if (i + n + 2 > corpo.size()) return false;
        std::string nome = corpo.substr(i, n);
        i += n;
        const size_t v = u16(i);
        i += 2;
        if (i + v > corpo.size()) return false;
        if (!nome.empty()) ultimo = nome;
        p.atributos[ultimo].push_back(corpo.substr(i, v));
        i += v;
    }
    return false;
}

class Resposta {
public:
    Resposta(const Pedido& p, uint16_t status) {
        u16(p.versao);
        u16(status);
        u16(uint16_t(p.id >> 16));
        u16(uint16_t(p.id));
        grupo(GrupoOperacao);
        atributo(TagCharset, "attributes-charset", "utf-8");
        atributo(TagIdioma, "attributes-natural-language", "en-us");
    }
    void grupo(uint8_t tag) { bytes_.push_back(char(tag)); }
    void atributo(uint8_t tag, const std::string& nome, const std::string& valor) {
        bytes_.push_back(char(tag));
        u16(uint16_t(nome.size()));
        bytes_ += nome;
        u16(uint16_t(valor.size()));
        bytes_ += valor;
    }
    void inteiro(uint8_t tag, const std::string& nome, int32_t valor) {
        std::string v(4, '\0');
        qToBigEndian(valor, v.data());
        atributo(tag, nome, v);
    }
    std::string fecha() {
        grupo(FimAtributos);
        return bytes_;
    }

private:
    void u16(uint16_t v) {
        bytes_.push_back(char(v >> 8));
        bytes_.push_back(char(v & 0xff));
    }
    std::string bytes_;
};

// Just enough of a printer description for the client to take the printer
// as an A4 PDF printer.
constexpr const char* Ppd =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"KAVRO.PPD\"\n"
    "*Manufacturer: \"Kavro\"\n"
    "*Product: \"(Impressora de teste)\"\n"
    "*ModelName: \"Kavro Impressora de Teste\"\n"
    "*ShortNickName: \"Kavro Teste\"\n"
    "*NickName: \"Kavro Impressora de Teste\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"10\"\n"
    "*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n"
    "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n"
    "*OpenUI *PageSize/Page Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion/Page Region: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n";

}  // namespace

struct ImpressorasFalsas::Servidor {
    httplib::Server http;
    std::thread linha;
    int porta = 0;
    std::vector<std::string> impressoras;
    std::string padrao;
    mutable std::mutex trava;
    std::vector<TrabalhoImpresso> trabalhos;
    std::map<int32_t, TrabalhoImpresso> abertos;  // created, waiting for their document
    int32_t proximoTrabalho = 1;

    std::string impressoraDe(const Pedido& p) const {
        const std::string uri = p.primeiro("printer-uri");
        const auto barra = uri.rfind('/');
        return barra == std::string::npos ? uri : uri.substr(barra + 1);
    }
    bool existe(const std::string& nome) const {
        return std::find(impressoras.begin(), impressoras.end(), nome) != impressoras.end();
    }

    void descreve(Resposta& r, const std::string& nome) const {
        r.grupo(GrupoImpressora);
        r.atributo(TagNome, "printer-name", nome);
        r.atributo(TagUri, "printer-uri-supported", "ipp://127.0.0.1:" + std::to_string(porta) + "/printers/" + nome);
        r.atributo(TagUri, "device-uri", "file:///dev/null");
        r.inteiro(TagEnum, "printer-type", 0x0004 | 0x0100000);  // black and white, local
        r.inteiro(TagEnum, "printer-state", 3);                  // idle
        r.atributo(TagBooleano, "printer-is-accepting-jobs", std::string(1, '\1'));
        r.atributo(TagTexto, "printer-info", nome);
        r.atributo(TagTexto, "printer-make-and-model", "Kavro Impressora de Teste");
        r.atributo(TagFormato, "document-format-supported", "application/pdf");
    }

    void trabalho(Resposta& r, int32_t id) const {
        r.grupo(GrupoTrabalho);
        r.inteiro(TagInteiro, "job-id", id);
        r.atributo(TagUri, "job-uri", "ipp://127.0.0.1:" + std::to_string(porta) + "/jobs/" + std::to_string(id));
        r.inteiro(TagEnum, "job-state", 9);  // completed
    }

    TrabalhoImpresso novo(const Pedido& p) const {
        TrabalhoImpresso t;
        t.impressora = QString::fromStdString(impressoraDe(p));
        t.nome = QString::fromStdString(p.primeiro("job-name"));
        const std::string copias = p.primeiro("copies");
        if (copias.size() == 4) t.copias = qFromBigEndian<int32_t>(copias.data());
        t.formato = QString::fromStdString(p.primeiro("document-format"));
        return t;
    }

    std::string responde(const Pedido& p) {
        std::lock_guard guarda(trava);
        switch (p.operacao) {
            case OpCupsGetDefault: {
                if (padrao.empty()) return Resposta(p, NaoEncontrado).fecha();
                Resposta r(p, Sucesso);
                descreve(r, padrao);
                return r.fecha();
            }
            case OpCupsGetPrinters: {
                Resposta r(p, Sucesso);
                for (const std::string& nome : impressoras) descreve(r, nome);
                return r.fecha();
            }
            case OpGetPrinterAttributes: {
                const std::string nome = impressoraDe(p);
                if (!existe(nome)) return Resposta(p, NaoEncontrado).fecha();
                Resposta r(p, Sucesso);
                descreve(r, nome);
                return r.fecha();
            }
            case OpCreateJob:
            case OpPrintJob: {
                if (!existe(impressoraDe(p))) return Resposta(p, NaoEncontrado).fecha();
                const int32_t id = proximoTrabalho++;
                TrabalhoImpresso t = novo(p);
                if (p.operacao == OpPrintJob) {
                    t.documento = QByteArray::fromStdString(p.documento);
                    trabalhos.push_back(t);
                } else {
                    abertos[id] = t;
                }
                Resposta r(p, Sucesso);
                trabalho(r, id);
                return r.fecha();
            }
            case OpSendDocument: {
                const std::string id = p.primeiro("job-id");
                const int32_t n = id.size() == 4 ? qFromBigEndian<int32_t>(id.data()) : 0;
                auto it = abertos.find(n);
                if (it == abertos.end()) return Resposta(p, NaoEncontrado).fecha();
                it->second.documento += QByteArray::fromStdString(p.documento);
                if (it->second.formato.isEmpty())
                    it->second.formato = QString::fromStdString(p.primeiro("document-format"));
                trabalhos.push_back(it->second);
                abertos.erase(it);
                Resposta r(p, Sucesso);
                trabalho(r, n);
                return r.fecha();
            }
            case OpGetJobAttributes: {
                Resposta r(p, Sucesso);
                const std::string id = p.primeiro("job-id");
                trabalho(r, id.size() == 4 ? qFromBigEndian<int32_t>(id.data()) : 0);
                return r.fecha();
            }
            default: return Resposta(p, NaoSuportada).fecha();
        }
    }
};

ImpressorasFalsas::ImpressorasFalsas(QStringList impressoras, QString padrao)
    : servidor_(std::make_unique<Servidor>()) {
    Servidor& s = *servidor_;
    for (const QString& nome : impressoras) s.impressoras.push_back(nome.toStdString());
    s.padrao = padrao.isEmpty() && !impressoras.isEmpty() ? impressoras.first().toStdString() : padrao.toStdString();
    s.http.Post("/.*", [&s](const httplib::Request& req, httplib::Response& res) {
        Pedido p;
        if (!le(req.body, p)) {
            res.status = 400;
            return;
        }
        res.set_content(s.responde(p), "application/ipp");
    });
    s.http.Get(R"(/printers/([^/]+)\.ppd)", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!s.existe(req.matches[1])) {
            res.status = 404;
            return;
        }
        res.set_content(Ppd, "application/vnd.cups-ppd");
    });
    s.porta = s.http.bind_to_any_port("127.0.0.1");
    s.linha = std::thread([&s] { s.http.listen_after_bind(); });
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(s.porta));
}

ImpressorasFalsas::~ImpressorasFalsas() {
    servidor_->http.stop();
    servidor_->linha.join();
    qunsetenv("CUPS_SERVER");
}

std::vector<TrabalhoImpresso> ImpressorasFalsas::trabalhos() const {
    std::lock_guard guarda(servidor_->trava);
    return servidor_->trabalhos;
}

}  // namespace apoio
