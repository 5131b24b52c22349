/*
 * Runs SQL text against a named database and keeps the whole result in memory as rows of cells,
 * with a cursor, a key search and editing of memory-only columns. A change of text goes from
 * TLinhasSQL to textoMudou, which closes the query, translates the text to positional parameters
 * and hands the new names to the parameter list. Open and abreLinhas share two steps:
 * preparaColunas sets the row layout before the rows are filled, criaCampos builds the fields
 * after. Cursor moves go through vaiPara, which posts a pending edit first. Close drops rows and
 * fields together, so references to fields end there.
 */
#include "plataforma/bd/TQuery.h"

#include <QHash>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"

namespace bd {

using detalhe::Celula;
using detalhe::LeituraColuna;
using detalhe::TipoCelula;

namespace {

// Gives a field type to a column the statement left untyped, judged from one of its cells. Texto
// and Nulo leave the switch and share the ftString result; with no default label, a compiler can
// warn when a new kind is added.
TFieldType tipoDaCelula(TipoCelula t) {
    switch (t) {
        case TipoCelula::Inteiro: return TFieldType::ftInteger;
        case TipoCelula::Real: return TFieldType::ftFloat;
        case TipoCelula::Data: return TFieldType::ftDateTime;
        case TipoCelula::Booleano: return TFieldType::ftBoolean;
        case TipoCelula::Moeda: return TFieldType::ftCurrency;
        case TipoCelula::Texto:
        case TipoCelula::Nulo: break;
    }
    return TFieldType::ftString;
}

// A value for a column kept in memory, in the kind its declared type reads.
rtl::Variant noTipo(const rtl::Variant& v, TFieldType tipo) {
    // Tested before the conversions, so an empty value is stored as Null whatever the column's
    // type, instead of becoming a zero.
    if (v.isNullOrEmpty()) return rtl::Variant::Null();
    // A Boolean written to a number column is 1 or 0, not the variant's -1.
    if (v.tipo() == rtl::VarType::Boolean && (tipo == TFieldType::ftInteger || tipo == TFieldType::ftFloat))
        return rtl::Variant(v.toBool() ? 1 : 0);
    switch (tipo) {
        case TFieldType::ftInteger: return rtl::Variant(v.toInt64());
        case TFieldType::ftFloat: return rtl::Variant(v.toDouble());
        case TFieldType::ftCurrency: return rtl::Variant(v.toCurrency());
        case TFieldType::ftBoolean: return rtl::Variant(v.toBool());
        case TFieldType::ftDateTime: return rtl::Variant(v.toDateTime());
        case TFieldType::ftString:
        case TFieldType::ftBlob: return rtl::Variant(v.toString());
        case TFieldType::ftUnknown: break;
    }
    // Reached for ftUnknown: with no declared type to convert to, the value stays as given.
    return v;
}

}  // namespace

// ---- TLinhasSQL ----

void TLinhasSQL::Clear() {
    linhas_.clear();
    dono_->textoMudou();
}

// Each added line closes the query and passes the whole text through textoMudou again: ten calls
// make ten passes, where SetText makes one.
void TLinhasSQL::Add(const QString& linha) {
    linhas_ << linha;
    dono_->textoMudou();
}

QString TLinhasSQL::Text() const {
    QString texto;
    for (const QString& linha : linhas_) texto += linha + u'\n';
    return texto;
}

// Accepts both line endings. "SELECT 1\r\nFROM T\r\n" splits into "SELECT 1\r", "FROM T\r" and an
// empty piece, and ends as the two lines "SELECT 1" and "FROM T".
void TLinhasSQL::SetText(const QString& texto) {
    linhas_ = texto.split(u'\n');
    for (QString& linha : linhas_)
        if (linha.endsWith(u'\r')) linha.chop(1);
    // A final line break leaves one empty piece after it. Dropping that piece lets Text and
    // SetText round-trip without the text growing by a line. Only one is dropped, so "A\n\n" keeps
    // its blank line, and an empty text ends with no lines.
    if (!linhas_.isEmpty() && linhas_.last().isEmpty()) linhas_.removeLast();
    dono_->textoMudou();
}

// ---- TQuery ----

TQuery::TQuery() = default;

// AfterClose is cleared first so that no handler is called with an object being destroyed. Close
// is still needed: it takes the query off the database's list, which would otherwise refer to a
// dead object.
TQuery::~TQuery() {
    AfterClose = nullptr;
    Close();
}

// Closes first because the rows and fields belong to the old text. An AfterClose handler run from
// here therefore still finds the old sqlTexto_.
void TQuery::textoMudou() {
    Close();
    sqlTexto_ = sql_.Text();
    // A query object made for one call parses the same text each time: the
    // translation is kept per text (per thread, as the connections are).
    struct Traducao {
        QString posicional;
        QStringList nomes;
    };
    thread_local QHash<QString, Traducao> traducoes;
    auto it = traducoes.constFind(sqlTexto_);
    if (it == traducoes.cend()) {
        // Bounds the table for programs that build texts with values inside them: with 512 kept,
        // the next new text empties the table before it is inserted. Clearing must precede the
        // insert, or the iterator used below would dangle.
        if (traducoes.size() >= 512) traducoes.clear();
        Traducao t;
        t.posicional = detalhe::textoPosicional(sqlTexto_, t.nomes);
        it = traducoes.insert(sqlTexto_, std::move(t));
    }
    sqlPosicional_ = it->posicional;
    params_.redefine(it->nomes);
}

// Closes before the change because an open query is registered with the database it was opened on.
// The new name is not looked up until the next Open or ExecSQL.
void TQuery::SetDatabaseName(const QString& nome) {
    Close();
    nomeBanco_ = nome;
}

// Declaring a name again, in any letter case, replaces the earlier declaration and moves it to the
// end, which is also its place among the appended columns. The starting value is converted here
// once, so the openings need not convert it per row.
void TQuery::declaraCampoMemoria(const QString& nome, TFieldType tipo, const rtl::Variant& inicial) {
    Close();
    std::erase_if(camposMemoria_,
                  [&](const CampoMemoria& c) { return c.nome.compare(nome, Qt::CaseInsensitive) == 0; });
    camposMemoria_.push_back({nome, tipo, noTipo(inicial, tipo)});
}

void TQuery::limpaCamposMemoria() {
    Close();
    camposMemoria_.clear();
}

TDatabase& TQuery::resolveBanco() { return Sessao::Default().bancoParaComando(nomeBanco_); }

// Does nothing on an open query; Close must come first to read the rows again. BeforeOpen runs
// ahead of every check, so a handler can still set the text, the database or the parameter values.
void TQuery::Open() {
    if (ativa_) return;
    if (BeforeOpen) BeforeOpen(*this);
    if (sqlPosicional_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    TDatabase& banco = resolveBanco();
    // Holding a shared pointer keeps the connection alive until the rows are read, even if the
    // database lets go of its own.
    const std::shared_ptr<Conexao> conexao = banco.conexaoAtual();
    exigeValores();
    try {
        const std::unique_ptr<detalhe::Cursor> cursor = conexao->abreCursor(sqlPosicional_);
        const std::vector<detalhe::ColunaCursor> colunas = cursor->colunas();
        // A statement without columns belongs in ExecSQL.
        if (colunas.empty()) throw EDatabaseError(QStringLiteral("O comando não retorna registros"), 0, sqlTexto_);
        detalhe::ligaParametros(*cursor, params_, sqlTexto_);
        // The query is not yet active here, and Close returns at once on an inactive query, so a
        // reading that fails halfway has to drop its own rows and fields.
        try {
            leLinhas(*cursor, colunas);
        } catch (...) {
            limpaCampos();
            linhas_.limpa(0);
            throw;
        }
    } catch (const EDatabaseError& e) {
        throw e.comDetalhe(sqlTexto_);  // the text as the program wrote it
    }
    // State is set only once all rows are in. The handlers run last, when fields and cursor can be
    // used, with AfterOpen ahead of the first AfterScroll.
    ativa_ = true;
    estado_ = TDataSetState::dsBrowse;
    banco_ = &banco;
    banco.registraDataSet(*this);
    atual_ = 0;
    bof_ = true;
    eof_ = IsEmpty();
    if (AfterOpen) AfterOpen(*this);
    rolou();
}

void TQuery::leLinhas(detalhe::Cursor& cursor, const std::vector<detalhe::ColunaCursor>& colunas) {
    const size_t colunasSql = colunas.size();
    std::vector<LeituraColuna> leitura(colunasSql);
    std::vector<TFieldType> tipos(colunasSql);
    std::vector<QString> nomes(colunasSql);
    std::vector<int> memoriaDaColuna(colunasSql, -1);
    for (size_t c = 0; c < colunasSql; ++c) {
        nomes[c] = colunas[c].nome;
        tipos[c] = colunas[c].tipo;
        leitura[c] = colunas[c].leitura;
    }
    std::vector<int> acrescentadas;
    std::vector<Celula> iniciais;
    // Must precede the reading, since it sets the row width and makes the starting cells that the
    // reading receives. criaCampos must follow it, since untyped columns are decided from the
    // rows.
    preparaColunas(nomes, memoriaDaColuna, acrescentadas, iniciais);
    cursor.leTodas(linhas_, leitura, iniciais);
    linhas_.ajustaBlocos();
    criaCampos(nomes, tipos, memoriaDaColuna, acrescentadas);
}

// Matches declared memory columns to the incoming ones by name, ignoring case. With names ID,
// NOME, SELECIONADO and declared columns selecionado and MARCA, memoriaDaColuna becomes -1, -1, 0,
// acrescentadas holds 1, and each row is 3 + 1 = 4 cells wide. Where two incoming columns share a
// name, the first is taken.
void TQuery::preparaColunas(const std::vector<QString>& nomes, std::vector<int>& memoriaDaColuna,
                            std::vector<int>& acrescentadas, std::vector<Celula>& iniciais) {
    const int colunasLidas = static_cast<int>(nomes.size());
    // Columns kept in memory: those the rows bring take their values, the
    // others are appended with their starting value.
    for (int m = 0; m < static_cast<int>(camposMemoria_.size()); ++m) {
        int achada = -1;
        for (int c = 0; c < colunasLidas && achada < 0; ++c)
            if (nomes[c].compare(camposMemoria_[m].nome, Qt::CaseInsensitive) == 0) achada = c;
        if (achada >= 0)
            memoriaDaColuna[achada] = m;
        else
            acrescentadas.push_back(m);
    }
    // Comes before the starting cells are made: they are built through linhas_, which this call
    // empties.
    linhas_.limpa(colunasLidas + static_cast<int>(acrescentadas.size()));
    iniciais.assign(acrescentadas.size(), Celula{});
    for (size_t e = 0; e < acrescentadas.size(); ++e)
        linhas_.deVariant(iniciais[e], camposMemoria_[acrescentadas[e]].inicial);
}

// Builds one field per cell of a row, in the same order, so a field's index is also its cell's
// position; valorEm, celula and alteraCelula depend on that. A declared memory type wins over the
// statement's type.
void TQuery::criaCampos(const std::vector<QString>& nomes, const std::vector<TFieldType>& tipos,
                        const std::vector<int>& memoriaDaColuna, const std::vector<int>& acrescentadas) {
    const int colunasSql = static_cast<int>(nomes.size());
    limpaCampos();
    for (int c = 0; c < colunasSql; ++c) {
        TFieldType tipo = tipos[c];
        if (memoriaDaColuna[c] >= 0) {
            tipo = camposMemoria_[memoriaDaColuna[c]].tipo;
        } else if (tipo == TFieldType::ftUnknown) {
            tipo = TFieldType::ftString;  // the first value that is not null decides
            // Later rows do not change the type once a value is found. A column with no rows, or
            // with nothing but nulls, stays ftString.
            for (int l = 0; l < linhas_.Contagem(); ++l)
                if (linhas_.em(l, c).tipo != TipoCelula::Nulo) {
                    tipo = tipoDaCelula(linhas_.em(l, c).tipo);
                    break;
                }
        }
        campos_.push_back(std::make_unique<TField>(*this, c, nomes[c], tipo, memoriaDaColuna[c] >= 0));
    }
    for (size_t e = 0; e < acrescentadas.size(); ++e) {
        const CampoMemoria& m = camposMemoria_[acrescentadas[e]];
        campos_.push_back(std::make_unique<TField>(*this, colunasSql + static_cast<int>(e), m.nome, m.tipo, true));
    }
}

// Replaces whatever was open, unlike Open, which leaves an open query alone. No database is
// involved: banco_ stays null, and Close then skips the unregistering.
void TQuery::abreLinhas(const LinhasMemoria& origem, const QStringList& nomes) {
    Close();
    if (BeforeOpen) BeforeOpen(*this);
    if (nomes.size() != origem.colunas())
        throw EDatabaseError(
            QStringLiteral("As linhas têm %1 colunas e %2 nomes").arg(origem.colunas()).arg(nomes.size()));
    const int colunas = origem.colunas();
    std::vector<QString> nomesColunas(nomes.cbegin(), nomes.cend());
    std::vector<int> memoriaDaColuna(colunas, -1);
    std::vector<int> acrescentadas;
    std::vector<Celula> iniciais;
    try {
        preparaColunas(nomesColunas, memoriaDaColuna, acrescentadas, iniciais);
        for (int l = 0; l < origem.contagem(); ++l) {
            Celula* linha = linhas_.novaLinha();
            for (int c = 0; c < colunas; ++c) {
                Celula& celula = linha[c];
                const LinhasMemoria::Valor& v = origem.em(l, c);
                // As a statement's column without a declared type reads a text.
                rtl::TDateTime data;
                if (v.tipo == TipoCelula::Texto && leDataSql(v.texto, static_cast<int>(v.tamanho), data)) {
                    celula.tipo = TipoCelula::Data;
                    celula.d = data.dias();
                } else if (v.tipo == TipoCelula::Texto) {
                    // Text is stored through linhas_ so that the cell does not depend on the
                    // caller's rows after opening. The other kinds carry their value in the cell
                    // and are simply assigned.
                    linhas_.guardaTexto(celula, v.texto, v.tamanho);
                } else {
                    celula = v;
                }
            }
            for (size_t e = 0; e < acrescentadas.size(); ++e) linha[colunas + e] = iniciais[e];
        }
        // Passing every type as ftUnknown makes criaCampos take each type from the first value
        // that is not null, dates recognized above included.
        criaCampos(nomesColunas, std::vector<TFieldType>(colunas, TFieldType::ftUnknown), memoriaDaColuna,
                   acrescentadas);
    } catch (...) {
        limpaCampos();
        linhas_.limpa(0);
        throw;
    }
    ativa_ = true;
    estado_ = TDataSetState::dsBrowse;
    atual_ = 0;
    bof_ = true;
    eof_ = IsEmpty();
    if (AfterOpen) AfterOpen(*this);
    rolou();
}

// Leaves rows that are already open untouched. linhasAfetadas_ is assigned only on success, so
// after an error it still holds the count of the previous run.
void TQuery::ExecSQL() {
    if (sqlPosicional_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    const std::shared_ptr<Conexao> conexao = resolveBanco().conexaoAtual();
    exigeValores();
    try {
        const std::unique_ptr<detalhe::Cursor> cursor = conexao->abreCursor(sqlPosicional_);
        detalhe::ligaParametros(*cursor, params_, sqlTexto_);
        linhasAfetadas_ = cursor->executa();
    } catch (const EDatabaseError& e) {
        throw e.comDetalhe(sqlTexto_);
    }
}

void TQuery::exigeValores() const {
    // Before the statement reaches the engine, which may refuse it first for a value it cannot type.
    for (int i = 0; i < params_.Count(); ++i)
        if (!params_[i].atribuido())
            throw EDatabaseError(QStringLiteral("Nenhum valor para o parâmetro '%1'").arg(params_[i].Name()), 0,
                                 sqlTexto_);
}

// Discards a pending edit with its rows. A second call returns early and does not fire AfterClose
// again; the event comes last, when the query is fully closed and a handler may reopen it.
void TQuery::Close() {
    if (!ativa_) return;
    // Emptied before the call, so that a Close reached again from removeDataSet would not
    // unregister twice.
    TDatabase* banco = std::exchange(banco_, nullptr);
    if (banco) banco->removeDataSet(*this);
    ativa_ = false;
    estado_ = TDataSetState::dsInactive;
    limpaCampos();
    linhas_.limpa(0);
    antesDaEdicao_.clear();
    atual_ = 0;
    eof_ = bof_ = true;
    if (AfterClose) AfterClose(*this);
}

// The name table holds positions in campos_, so both must be cleared together, or a remembered
// name would lead to a wrong or absent field.
void TQuery::limpaCampos() {
    campos_.clear();
    camposPorNome_.clear();
}

TField* TQuery::FindField(const QString& nome) const {
    // A writer reads the same fields by the same names on every row: a name
    // found once is found again without walking the fields.
    if (const auto it = camposPorNome_.constFind(nome); it != camposPorNome_.cend()) return campos_[*it].get();
    for (size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i]->FieldName().compare(nome, Qt::CaseInsensitive) == 0) {
            // The key is the name as it was asked for, so "Nome" and "NOME" get separate entries
            // with the same position. Names not found are not remembered.
            camposPorNome_.insert(nome, i);
            return campos_[i].get();
        }
    return nullptr;
}

TField& TQuery::FieldByName(const QString& nome) const {
    TField* campo = FindField(nome);
    if (!campo) throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    return *campo;
}

// On a closed or empty query the name is not checked, so a misspelled one gives an empty text
// there and an error once there are rows.
QString TQuery::campoTexto(const QString& nome) const {
    if (!ativa_ || IsEmpty()) return QString();
    return FieldByName(nome).AsString();
}

bool TQuery::campoNuloOuVazio(const QString& nome) const {
    if (!ativa_ || IsEmpty()) return true;
    const TField& campo = FieldByName(nome);
    return campo.IsNull() || campo.AsString().isEmpty();
}

void TQuery::exigeAtiva() const {
    if (!ativa_) throw EDatabaseError(QStringLiteral("Não é possível executar esta operação com a consulta fechada"));
}

void TQuery::rolou() {
    if (AfterScroll) AfterScroll(*this);
}

// Posts before moving because Cancel copies the saved cells back to the current row; after a move
// they would land on another row. The range and the Eof and Bof flags are left to the caller.
void TQuery::vaiPara(int linha) {
    if (estado_ == TDataSetState::dsEdit) Post();
    atual_ = linha;
}

void TQuery::First() {
    exigeAtiva();
    vaiPara(0);
    bof_ = true;
    eof_ = IsEmpty();
    rolou();
}

void TQuery::Last() {
    exigeAtiva();
    // The lower bound keeps the position at 0, not -1, on an empty query.
    vaiPara(std::max(RecordCount() - 1, 0));
    eof_ = true;
    bof_ = IsEmpty();
    rolou();
}

void TQuery::Next() { MoveBy(1); }
void TQuery::Prior() { MoveBy(-1); }

// With 5 rows and atual_ at 3, MoveBy(4) moves min(4, 5 - 1 - 3) = 1 row, sets Eof and returns 1.
// Next on the last row moves 0 rows but sets Eof, which is what ends a loop that runs until Eof.
// AfterScroll fires in that case too.
int TQuery::MoveBy(int distancia) {
    exigeAtiva();
    if (distancia == 0 || (distancia > 0 && eof_) || (distancia < 0 && bof_)) return 0;
    bof_ = eof_ = false;
    int movidas;
    if (distancia > 0) {
        movidas = std::min(distancia, RecordCount() - 1 - atual_);
        eof_ = movidas < distancia;
    } else {
        movidas = std::max(distancia, -atual_);
        bof_ = movidas > distancia;
    }
    vaiPara(atual_ + movidas);
    rolou();
    return movidas;
}

// Counts from 1, and a number out of range is ignored without an error. Both flags end false even
// on the first or last row; a further Prior or Next sets them.
void TQuery::SetRecNo(int recNo) {
    exigeAtiva();
    if (recNo < 1 || recNo > RecordCount()) return;
    vaiPara(recNo - 1);
    bof_ = eof_ = false;
    rolou();
}

bool TQuery::Locate(const QString& campos, const rtl::Variant& valor, int opcoes) {
    return Locate(campos, std::vector<rtl::Variant>{valor}, opcoes);
}

// Converts the wanted values once, then scans from the first row whatever the cursor's position,
// so repeating a call finds the same row. When nothing matches, a pending edit stays open as well.
bool TQuery::Locate(const QString& campos, const std::vector<rtl::Variant>& valores, int opcoes) {
    exigeAtiva();
    struct Chave {
        int coluna;
        bool texto;
        bool nulo;
        QString alvoTexto;
        double alvoNumero;
    };
    std::vector<Chave> chaves;
    const QStringList nomes = campos.split(u';', Qt::SkipEmptyParts);
    if (nomes.isEmpty() || static_cast<size_t>(nomes.size()) != valores.size())
        throw EDatabaseError(QStringLiteral("Número de valores diferente do número de campos em '%1'").arg(campos));
    for (qsizetype k = 0; k < nomes.size(); ++k) {
        const TField& campo = FieldByName(nomes[k].trimmed());
        const rtl::Variant& v = valores[k];
        Chave chave{campo.Index(), false, v.isNullOrEmpty(), {}, 0.0};
        // A text value forces a text comparison even on a number column: looking for "12" compares
        // it with the cell's value written as text.
        chave.texto = campo.DataType() == TFieldType::ftString || campo.DataType() == TFieldType::ftBlob || v.isTexto();
        if (!chave.nulo) {
            if (chave.texto)
                chave.alvoTexto = v.toString();
            else
                chave.alvoNumero = v.toDouble();
        }
        chaves.push_back(std::move(chave));
    }
    const Qt::CaseSensitivity caixa = (opcoes & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool parcial = opcoes & loPartialKey;
    auto confere = [&](const Celula& c, const Chave& chave) {
        // A null key matches only a null cell, and a null cell matches no other key.
        if (chave.nulo || c.tipo == TipoCelula::Nulo) return chave.nulo && c.tipo == TipoCelula::Nulo;
        if (chave.texto) {
            const QString texto = c.tipo == TipoCelula::Texto ? linhas_.Texto(c) : linhas_.paraVariant(c).toString();
            return parcial ? texto.startsWith(chave.alvoTexto, caixa) : texto.compare(chave.alvoTexto, caixa) == 0;
        }
        switch (c.tipo) {
            case TipoCelula::Inteiro:
            case TipoCelula::Booleano: return static_cast<double>(c.i) == chave.alvoNumero;
            // The cell holds whole currency units, so the wanted number is brought to Currency as
            // well and the two compare exactly, without binary fractions.
            case TipoCelula::Moeda: return rtl::Currency::deUnidades(c.i) == rtl::Currency::deDouble(chave.alvoNumero);
            case TipoCelula::Real:
            case TipoCelula::Data: return c.d == chave.alvoNumero;
            default: return linhas_.paraVariant(c).toDouble() == chave.alvoNumero;
        }
    };
    for (int l = 0; l < RecordCount(); ++l) {
        bool todas = true;
        for (const Chave& chave : chaves)
            if (!confere(linhas_.em(l, chave.coluna), chave)) {
                todas = false;
                break;
            }
        if (todas) {
            vaiPara(l);
            bof_ = eof_ = false;
            rolou();
            return true;
        }
    }
    return false;
}

// Saves the whole row for Cancel, relying on a row's cells lying side by side in memory. A second
// Edit returns early, so the saved cells stay those from before the first change.
void TQuery::Edit() {
    exigeAtiva();
    if (estado_ == TDataSetState::dsEdit) return;
    if (IsEmpty()) throw EDatabaseError(QStringLiteral("Não há registro para editar"));
    antesDaEdicao_.assign(&linhas_.em(atual_, 0), &linhas_.em(atual_, 0) + linhas_.colunas());
    estado_ = TDataSetState::dsEdit;
}

// Changes are already in the row, written there by alteraCelula, so keeping them only means
// dropping the saved copy.
void TQuery::Post() {
    if (estado_ != TDataSetState::dsEdit) return;
    antesDaEdicao_.clear();
    estado_ = TDataSetState::dsBrowse;
}

void TQuery::Cancel() {
    if (estado_ != TDataSetState::dsEdit) return;
    std::copy(antesDaEdicao_.begin(), antesDaEdicao_.end(), &linhas_.em(atual_, 0));
    antesDaEdicao_.clear();
    estado_ = TDataSetState::dsBrowse;
}

rtl::Variant TQuery::valorEm(int linha, int campo) const {
    if (!ativa_ || linha < 0 || linha >= RecordCount() || campo < 0 || campo >= linhas_.colunas())
        return rtl::Variant::Null();
    return linhas_.paraVariant(linhas_.em(linha, campo));
}

// Writes straight into the current row, converted to the field's type. Columns that came from the
// statement alone are refused, since nothing here would carry a change back to the database.
void TQuery::alteraCelula(int campo, const rtl::Variant& valor) {
    const TField& f = *campos_.at(campo);
    if (!f.emMemoria()) throw EDatabaseError(QStringLiteral("Campo '%1' não pode ser alterado").arg(f.FieldName()));
    exigeAtiva();
    if (IsEmpty()) throw EDatabaseError(QStringLiteral("Não há registro para editar"));
    linhas_.deVariant(linhas_.em(atual_, campo), noTipo(valor, f.DataType()));
}

}  // namespace bd
