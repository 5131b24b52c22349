/*
 * Converts integers, decimals, money, dates and times to and from text, all but the integers under
 * the separators, patterns and names of a TFormatSettings. Parsing rests on Try* routines that
 * return false and leave the output as it was; the raising and defaulting forms wrap them. Decimal
 * text first becomes a Numero, digits with a decimal exponent, and then a double or a Currency, so
 * money does not pass through binary floating point. Formatting starts from a Numero too, written
 * in general form or through a mask. Reading dates also depends on the system date, which
 * completes missing and two-digit years.
 */
#include "plataforma/rtl/Conversoes.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "plataforma/rtl/Decimal.h"
#include "plataforma/rtl/Excecoes.h"

namespace rtl {

namespace {

using decimal::Numero;

// The text is shortened by valorCitado, so a huge input cannot fill the message. With a single arg
// call, a "%1" inside the text itself stays as typed.
[[noreturn]] void erro(const QString& modelo, const QString& texto) {
    throw EConvertError(modelo.arg(valorCitado(texto)));
}
const QString NAO_INTEIRO = QStringLiteral("'%1' não é um valor inteiro válido");
const QString NAO_NUMERO = QStringLiteral("'%1' não é um valor numérico válido");
const QString NAO_DATA = QStringLiteral("'%1' não é uma data válida");
const QString NAO_HORA = QStringLiteral("'%1' não é uma hora válida");
const QString NAO_DATA_HORA = QStringLiteral("'%1' não é uma data e hora válida");

// The Str* and Str*Def forms over a Try* routine.
template <typename T, typename Tentativa>
T ouErro(const QString& modelo, const QString& texto, Tentativa tenta) {
    // The caller names T, since no argument carries it. The local is returned only once tenta has
    // accepted the text; erro never returns, so no path yields the initial value.
    T v{};
    if (!tenta(v)) erro(modelo, texto);
    return v;
}
template <typename T, typename Tentativa>
T ouPadrao(T padrao, Tentativa tenta) {
    // Works on a local, so any refusal, be it an empty text or a number out of range, gives back
    // padrao and never a half-read value.
    T v{};
    return tenta(v) ? v : padrao;
}

// Only "0" to "9": QChar::isDigit would also accept the digits of other scripts, and the callers'
// subtraction of "0" would then give wrong values.
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit; leInteiro refuses the text
// on a negative result.
int valorHex(QChar c) {
    if (ehDigito(c)) return c.unicode() - u'0';
    const char16_t l = c.toLower().unicode();
    if (l >= u'a' && l <= u'f') return l - u'a' + 10;
    return -1;
}

// ---------------------------------------------------------------- integers

bool leInteiro(const QString& t, int64_t minimo, int64_t maximo, int64_t& valor) {
    // Blanks are skipped only before the number: " 12" is read, "12 " is refused. The sign comes
    // before the base prefix, so "-$1F" gives -31.
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && t[i] == u' ') ++i;
    bool negativo = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) negativo = t[i++] == u'-';
    int base = 10;
    if (i < n && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (t[i] == u'x' || t[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Stops an empty text, or one with just blanks, a sign or a prefix; the loop below would not
    // run and would report it as zero.
    if (i >= n) return false;
    // The largest magnitude allowed on this side of zero. The negative side reaches one further,
    // and negating minimo directly would overflow for the lowest int64_t, hence the +1 before the
    // negation and the +1 after it.
    const uint64_t limite = negativo ? static_cast<uint64_t>(-(minimo + 1)) + 1 : static_cast<uint64_t>(maximo);
    uint64_t v = 0;
    for (; i < n; ++i) {
        const int d = base == 16 ? valorHex(t[i]) : (ehDigito(t[i]) ? t[i].unicode() - u'0' : -1);
        if (d < 0) return false;
        // Tests before multiplying, so v cannot wrap. With a limit of 2147483647 and v at
        // 214748364, a next digit 7 passes, as (limit - 7) / 10 is 214748364; a digit 8 gives
        // 214748363 and is refused.
        if (v > (limite - d) / base) return false;
        v = v * base + d;
    }
    // The negation is done unsigned because the magnitude of the lowest int64_t does not fit in
    // the signed type.
    valor = negativo ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// ------------------------------------------------------ decimal text to number

// The syntax of a number typed or read from a file (see the header).
bool leDecimal(const QString& t, const TFormatSettings& fs, Numero& r) {
    qsizetype i = 0, fim = t.size();
    while (i < fim && t[i] == u' ') ++i;
    while (fim > i && t[fim - 1] == u' ') --fim;
    Numero n;
    if (i < fim && (t[i] == u'-' || t[i] == u'+')) n.negativo = t[i++] == u'-';
    // Digits are gathered without the separator, and inteiros remembers where it stood. The value
    // is 0.digits times ten to the exponent: "12,5" with a comma as separator gives digits "125"
    // and exponent 2.
    int inteiros = 0;
    bool algum = false, ponto = false;
    for (; i < fim; ++i) {
        const QChar c = t[i];
        if (ehDigito(c)) {
            algum = true;
            n.digitos += static_cast<char>(c.unicode());
            if (!ponto) ++inteiros;
        } else if (c == fs.DecimalSeparator && !ponto) {
            ponto = true;
        } else {
            // The digits end at the first other character. Unless an exponent starts there, as it
            // does not for a letter or a second decimal separator, the i != fim test below refuses
            // the text.
            break;
        }
    }
    // At least one digit is needed, on either side: ",5" and "5," are numbers when the comma is
    // the separator, a lone "," is not.
    if (!algum) return false;
    int64_t expoente = 0;
    if (i < fim && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negativo = false;
        if (i < fim && (t[i] == u'-' || t[i] == u'+')) negativo = t[i++] == u'-';
        if (i >= fim) return false;
        // Past 100000 further digits are read but not added, so the exponent stays below a million
        // and fits in an int however long it is written. Such a number is far out of a double's
        // range anyway.
        for (; i < fim && ehDigito(t[i]); ++i)
            if (expoente < 100000) expoente = expoente * 10 + (t[i].unicode() - u'0');
        if (negativo) expoente = -expoente;
    }
    if (i != fim) return false;
    // The written exponent shifts the point: "12e3" has two integer digits and becomes 0.12 times
    // ten to the 5, or 12000.
    n.expoente = inteiros + static_cast<int>(expoente);
    r = decimal::normalizado(n);
    return true;
}

// Rebuilds the number as text for from_chars, which always takes "." as the point, whatever the
// locale or the settings: digits "125" with exponent 2 become "0.125e2".
double paraDouble(const Numero& n) {
    if (n.zero()) return 0.0;
    const std::string s = (n.negativo ? "-0." : "0.") + n.digitos + "e" + std::to_string(n.expoente);
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars leaves v untouched when out of range and does not tell which end was passed. The
    // sign of the exponent does: a large number becomes infinity, a tiny one zero, both keeping
    // their sign.
    if (res.ec == std::errc::result_out_of_range)
        return n.expoente > 0 ? (n.negativo ? -HUGE_VAL : HUGE_VAL) : (n.negativo ? -0.0 : 0.0);
    return v;
}

// ------------------------------------------------------- number to text

QString digitosQt(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// General format of a decimal number (15 significant digits already applied).
QString formatoGeral(const Numero& n, const TFormatSettings& fs, bool permiteCientifico) {
    if (n.zero()) return QStringLiteral("0");
    QString r = n.negativo ? QStringLiteral("-") : QString();
    // The exponent counts from before the first digit, so it is one more than in scientific
    // notation. 1E14 has exponent 15 and is written in full, 1E15 has 16 and is not; 0.00001 has
    // -4 and is written in full, 0.000001 has -5 and becomes "1E-6".
    if (permiteCientifico && (n.expoente > 15 || n.expoente < -4)) {
        r += QChar(n.digitos[0]);
        if (n.digitos.size() > 1) r += fs.DecimalSeparator + digitosQt(n.digitos.substr(1));
        return r + u'E' + QString::number(n.expoente - 1);
    }
    const std::string inteira = n.parteInteira();
    r += inteira.empty() ? QStringLiteral("0") : digitosQt(inteira);
    if (n.casasDecimais() > 0) r += fs.DecimalSeparator + digitosQt(n.parteDecimal(n.casasDecimais()));
    return r;
}

QString formatoGeral(double v, const TFormatSettings& fs) {
    // NaN and infinity have no decimal digits, so they must leave before deDouble.
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return formatoGeral(decimal::deDouble(v), fs, true);
}

// The sections of a mask, split on ";" outside quotes.
QStringList secoes(const QString& mascara) {
    // Starts with one empty section, so even an empty mask yields a section to index. Quotes stay
    // in the pieces, because estrutura and aplicaSecao have to recognise them again.
    QStringList r{QString()};
    QChar aspa;
    for (QChar c : mascara) {
        if (!aspa.isNull()) {
            if (c == aspa) aspa = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspa = c;
        } else if (c == u';') {
            r << QString();
            continue;
        }
        r.last() += c;
    }
    return r;
}

// What one section of a mask asks for, counted before writing since both the rounding and the
// alignment of digits depend on the totals. "#,##0.0#" gives 4 integer places with at least 1, 2
// decimal places with at least 1, and milhar.
struct Estrutura {
    int inteiros = 0;  // digit places before the point
    int minimoInteiros = 0;
    int decimais = 0;  // digit places after the point
    int minimoDecimais = 0;
    bool milhar = false;
};

Estrutura estrutura(const QString& secao) {
    Estrutura e;
    QChar aspa;
    bool ponto = false;
    // The leftmost "0" before the point makes all places to its right mandatory, even those
    // written "#": "#0##" has its first zero at index 1 of 4 places, so at least 3 digits appear.
    // After the point it is the last "0" that sets the minimum.
    int primeiroZero = -1;
    for (QChar c : secao) {
        if (!aspa.isNull()) {
            if (c == aspa) aspa = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            aspa = c;
        else if (c == u'.')
            ponto = true;
        else if (c == u',')
            e.milhar = true;
        else if (c == u'0' || c == u'#') {
            if (ponto) {
                ++e.decimais;
                if (c == u'0') e.minimoDecimais = e.decimais;
            } else {
                if (c == u'0' && primeiroZero < 0) primeiroZero = e.inteiros;
                ++e.inteiros;
            }
        }
    }
    if (primeiroZero >= 0) e.minimoInteiros = e.inteiros - primeiroZero;
    return e;
}

// Writes a rounded absolute value through one section of a mask.
QString aplicaSecao(const QString& secao, const Estrutura& e, const Numero& n, bool sinal, const TFormatSettings& fs) {
    std::string inteira = n.parteInteira();
    // A value below one has no integer digits, so only the mandatory places put a zero there: 0.5
    // is "0,5" through "0.#" but ",5" through "#.#", with a comma as separator.
    if (static_cast<int>(inteira.size()) < e.minimoInteiros) inteira.insert(0, e.minimoInteiros - inteira.size(), '0');
    std::string decimais = n.parteDecimal(e.decimais);
    while (static_cast<int>(decimais.size()) > e.minimoDecimais && decimais.back() == '0') decimais.pop_back();

    QString r = sinal ? QStringLiteral("-") : QString();
    const int totalInteiros = static_cast<int>(inteira.size());
    int proximoInteiro = 0;  // next integer digit to write
    // Writes the integer digits up to index ate, each one once, as proximoInteiro keeps its place
    // between calls. A bound at or before that index writes nothing. The separator depends on the
    // digits still to come: in 1234567 it follows the 1, with six left, and the 4, with three
    // left.
    auto escreveInteiros = [&](int ate) {
        for (; proximoInteiro < ate; ++proximoInteiro) {
            r += QChar(inteira[proximoInteiro]);
            const int restantes = totalInteiros - 1 - proximoInteiro;
            if (e.milhar && restantes > 0 && restantes % 3 == 0) r += fs.ThousandSeparator;
        }
    };
    int lugarInteiro = 0, lugarDecimal = 0;
    bool ponto = false;
    QChar aspa;
    for (QChar c : secao) {
        if (!aspa.isNull()) {
            if (c == aspa)
                aspa = QChar();
            else
                r += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            aspa = c;
        } else if (c == u'0' || c == u'#') {
            if (!ponto) {
                // Places align from the right; the first one takes the surplus.
                ++lugarInteiro;
                // For 1234567 through "#,##0", the first of four places writes up to digit 7 - 3 =
                // 4 and the others one each. For 5 the first three bounds are -2, -1 and 0, so
                // only the last place writes.
                escreveInteiros(totalInteiros - (e.inteiros - lugarInteiro));
            } else if (lugarDecimal < static_cast<int>(decimais.size())) {
                r += QChar(decimais[lugarDecimal++]);
            }
        } else if (c == u'.') {
            if (!ponto) {
                ponto = true;
                // Completes the integer part before the point, which matters for a mask such as
                // ".00" that has no integer places. The separator is left out when the optional
                // decimals have all been dropped.
                escreveInteiros(totalInteiros);
                if (!decimais.empty()) r += fs.DecimalSeparator;
            }
        } else if (c != u',') {
            r += c;
        }
    }
    // Has digits left to write only when the section has neither an integer place nor a point,
    // such as one of plain text; the number then follows that text.
    escreveInteiros(totalInteiros);
    return r;
}

// The masks of FormatFloat and FormatCurr over a decimal value.
QString aplicaMascara(const QString& mascara, const Numero& valor, const TFormatSettings& fs) {
    const QStringList s = secoes(mascara);
    int escolhida = 0;
    // The second section serves negative values and brings its own sign: -1.5 through
    // "0.00;(0.00)" is "(1,50)" with a comma as separator. If it is empty, the first section is
    // used with a minus in front.
    if (valor.negativo && s.size() >= 2 && !s[1].isEmpty()) escolhida = 1;
    Estrutura e = estrutura(s[escolhida]);
    Numero absoluto = valor;
    absoluto.negativo = false;
    // Rounding comes before the choice of the zero section, because a value that shows as zero
    // counts as zero: 0.001 through a section with two decimals takes the third section, if there
    // is one.
    Numero arredondado = absoluto.arredondado(e.decimais);
    if ((valor.zero() || arredondado.zero()) && s.size() >= 3 && !s[2].isEmpty()) {
        escolhida = 2;
        e = estrutura(s[2]);
        arredondado = Numero{};
    }
    // No minus before a result that rounds to zero: -0.001 through "0.00" shows no sign.
    const bool sinal = escolhida == 0 && valor.negativo && !arredondado.zero();
    return aplicaSecao(s[escolhida], e, arredondado, sinal, fs);
}

// ---------------------------------------------------------------- dates

QString doisDigitos(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

// An index outside the list gives an empty text, so settings with too few names do not cause an
// invalid access.
QString nome(const QStringList& nomes, int indice) {
    return indice >= 0 && indice < nomes.size() ? nomes[indice] : QString();
}

// Looks ahead because the hour is written before its am/pm mark is reached, and the mark decides
// between the 12 and the 24 hour form.
bool temAmPm(const QString& m, qsizetype desde) {
    for (qsizetype i = desde; i < m.size(); ++i)
        if (m.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0 ||
            m.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Appends to r, so that a pattern standing for another one can be expanded in place by a nested
// call. Letters are matched without regard to case, and the length of a run chooses the form: "d"
// is 5, "dd" is 05, and three or four give the day's name.
void formataData(QString& r, const QString& m, TDateTime v, const TFormatSettings& fs, int profundidade) {
    int ano, mes, dia, hora, minuto, segundo, ms;
    v.DecodeDate(ano, mes, dia);
    v.DecodeTime(hora, minuto, segundo, ms);
    // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to 0, the first entry of the day
    // names.
    const int diaSemana = v.paraQDate().dayOfWeek() % 7;  // Sunday 0
    QChar ultimo;                                         // the last letter pattern, for "m" after an hour
    qsizetype i = 0;
    const qsizetype n = m.size();
    // The depth limit ends patterns that name themselves, such as a ShortDateFormat containing
    // "c". From depth 2 on, a nested pattern adds nothing.
    auto sub = [&](const QString& padrao) {
        if (profundidade < 2) formataData(r, padrao, v, fs, profundidade + 1);
    };
    while (i < n) {
        const QChar c = m[i];
        const QChar l = c.toLower();
        qsizetype conta = 1;
        while (i + conta < n && m[i + conta].toLower() == l) ++conta;
        if (c == u'"' || c == u'\'') {
            qsizetype f = m.indexOf(c, i + 1);
            // An unclosed quote runs to the end of the mask.
            if (f < 0) f = n;
            r += m.mid(i + 1, f - i - 1);
            i = f + 1;
            continue;
        }
        // Tested before the general letters, which would copy the "a" as it stands. The case of
        // the first letter decides that of the whole mark.
        if (l == u'a' && m.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            const QString t = hora < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            r += m[i].isUpper() ? t.toUpper() : t;
            i += 5;
            continue;
        }
        if (l == u'a' && m.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            const QString t = hora < 12 ? QStringLiteral("a") : QStringLiteral("p");
            r += m[i].isUpper() ? t.toUpper() : t;
            i += 3;
            continue;
        }
        if (c.isLetter()) {
            if (l == u'd') {
                if (conta == 1)
                    r += QString::number(dia);
                else if (conta == 2)
                    r += doisDigitos(dia);
                else if (conta == 3)
                    r += nome(fs.ShortDayNames, diaSemana);
                else if (conta == 4)
                    r += nome(fs.LongDayNames, diaSemana);
                else
                    sub(fs.ShortDateFormat);
            } else if (l == u'm' && ultimo == u'h') {
                // In "hh:mm" the colon leaves ultimo alone, so "mm" still follows an hour and
                // means minutes. In "dd/mm" it follows a day and means the month.
                r += conta == 1 ? QString::number(minuto) : doisDigitos(minuto);
            } else if (l == u'm') {
                if (conta == 1)
                    r += QString::number(mes);
                else if (conta == 2)
                    r += doisDigitos(mes);
                else if (conta == 3)
                    r += nome(fs.ShortMonthNames, mes - 1);
                else
                    r += nome(fs.LongMonthNames, mes - 1);
            } else if (l == u'y') {
                r += conta <= 2 ? doisDigitos(ano % 100) : QStringLiteral("%1").arg(ano, 4, 10, QChar(u'0'));
            } else if (l == u'h') {
                int h = hora;
                // Midnight and noon are both 12 on this clock, and 13 becomes 1.
                if (temAmPm(m, i + conta)) h = hora % 12 == 0 ? 12 : hora % 12;
                r += conta == 1 ? QString::number(h) : doisDigitos(h);
            } else if (l == u'n') {
                r += conta == 1 ? QString::number(minuto) : doisDigitos(minuto);
            } else if (l == u's') {
                r += conta == 1 ? QString::number(segundo) : doisDigitos(segundo);
            } else if (l == u'z') {
                r += conta == 1 ? QString::number(ms) : QStringLiteral("%1").arg(ms, 3, 10, QChar(u'0'));
            } else if (l == u't') {
                sub(conta == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat);
            } else if (l == u'c') {
                sub(fs.ShortDateFormat);
                // At exactly midnight "c" writes the date alone.
                if (v.hora().dias() != 0.0) {
                    r += u' ';
                    sub(fs.LongTimeFormat);
                }
            } else {
                r += m.mid(i, conta);
            }
            ultimo = l;
            i += conta;
            continue;
        }
        if (c == u'/')
            r += fs.DateSeparator;
        else if (c == u':')
            r += fs.TimeSeparator;
        else
            r += c;
        ++i;
    }
}

// A cursor over date and time text.
struct Leitor {
    // Holds a reference, so the text must outlive the cursor. The reading steps move i forward
    // even when they go on to fail; a caller that wants another attempt starts a new cursor.
    const QString& t;
    qsizetype i = 0;

    void brancos() {
        while (i < t.size() && t[i] == u' ') ++i;
    }
    bool caractere(QChar c) {
        if (i < t.size() && t[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Up to `maximo` digits; `lidos` says how many there were.
    bool numero(int& v, int& lidos, int maximo = 4) {
        v = 0;
        lidos = 0;
        while (i < t.size() && ehDigito(t[i])) {
            // A digit beyond maximo refuses the number instead of leaving the rest for the next
            // step, which also keeps v from overflowing.
            if (++lidos > maximo) return false;
            v = v * 10 + (t[i++].unicode() - u'0');
        }
        return lidos > 0;
    }
    bool fim() const { return i == t.size(); }
};

// With a positive window, the year falls in the hundred years starting that many before the
// current one. In 2030 with a window of 50 the base is 1980: 80 gives 1980, while 79 gives 1979,
// below the base, and so becomes 2079. Without a window it is the current century.
int anoDeDoisDigitos(int ano, const TFormatSettings& fs) {
    int anoCorrente, m, d;
    TDateTime::Date().DecodeDate(anoCorrente, m, d);
    if (fs.TwoDigitYearCenturyWindow <= 0) return ano + anoCorrente / 100 * 100;
    const int base = anoCorrente - fs.TwoDigitYearCenturyWindow;
    ano += base / 100 * 100;
    if (ano < base) ano += 100;
    return ano;
}

bool leData(Leitor& l, const TFormatSettings& fs, TDateTime& r) {
    // The order of day, month and year as the short pattern has them.
    QString ordem;
    // Keeps the first appearance of each letter: "dd/mm/yyyy" gives "dmy" and "yyyy-mm-dd" gives
    // "ymd". A pattern lacking one of the three falls back to "dmy".
    for (QChar c : fs.ShortDateFormat) {
        const QChar x = c.toLower();
        if ((x == u'd' || x == u'm' || x == u'y') && !ordem.contains(x)) ordem += x;
    }
    if (ordem.size() != 3) ordem = QStringLiteral("dmy");
    l.brancos();
    int v[3], lidos[3];
    // Day and month are required; a second separator promises a third number, so "1/2/" fails. The
    // cursor stops right after the date, which lets TryStrToDateTime read a time from there.
    if (!l.numero(v[0], lidos[0]) || !l.caractere(fs.DateSeparator) || !l.numero(v[1], lidos[1])) return false;
    int partes = 2;
    if (l.caractere(fs.DateSeparator)) {
        if (!l.numero(v[2], lidos[2])) return false;
        partes = 3;
    }
    int ano = 0, mes = 0, dia = 0, digitosAno = 4;
    if (partes == 3) {
        for (int k = 0; k < 3; ++k) {
            if (ordem[k] == u'd')
                dia = v[k];
            else if (ordem[k] == u'm')
                mes = v[k];
            else {
                ano = v[k];
                digitosAno = lidos[k];
            }
        }
    } else {
        // Without the year: the other two in their order; the current year.
        int k = 0;
        // With "mdy", "3/4" is 4 March: skipping the year leaves the month first.
        for (QChar x : ordem) {
            if (x == u'y') continue;
            (x == u'd' ? dia : mes) = v[k++];
        }
        int m, d;
        TDateTime::Date().DecodeDate(ano, m, d);
    }
    // The count of digits decides, not the value: "24" is completed with a century, "0024" stays
    // the year 24.
    if (partes == 3 && digitosAno <= 2) ano = anoDeDoisDigitos(ano, fs);
    return TDateTime::TryEncodeDate(ano, mes, dia, r);
}

bool leHora(Leitor& l, const TFormatSettings& fs, TDateTime& r) {
    l.brancos();
    int hora, minuto, segundo = 0, ms = 0, lidos;
    // Hour and minute are required, seconds optional, and milliseconds are looked for only after
    // seconds.
    if (!l.numero(hora, lidos, 2) || !l.caractere(fs.TimeSeparator) || !l.numero(minuto, lidos, 2)) return false;
    if (l.caractere(fs.TimeSeparator)) {
        if (!l.numero(segundo, lidos, 2)) return false;
        if (l.caractere(fs.DecimalSeparator) && !l.numero(ms, lidos, 3)) return false;
    }
    l.brancos();
    const QString resto = l.t.mid(l.i, 2).toUpper();
    if (resto == u"AM" || resto == u"PM") {
        if (hora < 1 || hora > 12) return false;
        // Brings the 12 hour clock to 0 to 23: 12 AM is 0, 12 PM is 12 and 1 PM is 13. An hour
        // outside 1 to 12 is refused before this when a mark follows.
        hora = hora % 12 + (resto == u"PM" ? 12 : 0);
        l.i += 2;
    }
    if (hora > 23 || minuto > 59 || segundo > 59) return false;
    r = TDateTime::EncodeTime(hora, minuto, segundo, ms);
    return true;
}

// The whole text, blanks around it allowed, as one date or one time.
bool leTextoTodo(const QString& texto, const TFormatSettings& fs, TDateTime& valor,
                 bool (*le)(Leitor&, const TFormatSettings&, TDateTime&)) {
    Leitor l{texto};
    // Reads into a local, so text left over after a good date or time still leaves valor as it
    // was.
    TDateTime r;
    if (!le(l, fs, r)) return false;
    l.brancos();
    if (!l.fim()) return false;
    valor = r;
    return true;
}

}  // namespace

// Keeps at most 60 characters and adds an ellipsis to show that the text was cut.
QString valorCitado(QStringView valor) {
    constexpr qsizetype LIMITE = 60;
    if (valor.size() <= LIMITE) return valor.toString();
    return valor.left(LIMITE).toString() + QChar(0x2026);
}

// ---------------------------------------------------------------- integers

QString IntToStr(int64_t valor) { return QString::number(valor); }

bool TryStrToInt(const QString& texto, int& valor) {
    int64_t v;
    // leInteiro already enforces the limits of int, so the narrowing below loses nothing.
    if (!leInteiro(texto, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) return false;
    valor = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& texto) {
    return ouErro<int>(NAO_INTEIRO, texto, [&](int& v) { return TryStrToInt(texto, v); });
}

int StrToIntDef(const QString& texto, int padrao) {
    return ouPadrao(padrao, [&](int& v) { return TryStrToInt(texto, v); });
}

bool TryStrToInt64(const QString& texto, int64_t& valor) {
    return leInteiro(texto, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), valor);
}

int64_t StrToInt64(const QString& texto) {
    return ouErro<int64_t>(NAO_INTEIRO, texto, [&](int64_t& v) { return TryStrToInt64(texto, v); });
}

int64_t StrToInt64Def(const QString& texto, int64_t padrao) {
    return ouPadrao(padrao, [&](int64_t& v) { return TryStrToInt64(texto, v); });
}

// ---------------------------------------------------------- floating point

bool TryStrToFloat(const QString& texto, double& valor, const TFormatSettings& fs) {
    Numero n;
    if (!leDecimal(texto, fs, n)) return false;
    const double v = paraDouble(n);
    // A number too large for a double is refused; one too small is accepted as zero.
    if (std::isinf(v)) return false;
    valor = v;
    return true;
}

double StrToFloat(const QString& texto, const TFormatSettings& fs) {
    return ouErro<double>(NAO_NUMERO, texto, [&](double& v) { return TryStrToFloat(texto, v, fs); });
}

double StrToFloatDef(const QString& texto, double padrao, const TFormatSettings& fs) {
    return ouPadrao(padrao, [&](double& v) { return TryStrToFloat(texto, v, fs); });
}

QString FloatToStr(double valor, const TFormatSettings& fs) { return formatoGeral(valor, fs); }

QString FormatFloat(const QString& mascara, double valor, const TFormatSettings& fs) {
    // Values that a mask cannot lay out, not finite or from 1e18 up in magnitude, ignore it and
    // take the general form, as does an empty mask.
    if (mascara.isEmpty() || !std::isfinite(valor) || std::fabs(valor) >= 1e18) return formatoGeral(valor, fs);
    return aplicaMascara(mascara, decimal::deDouble(valor), fs);
}

// ------------------------------------------------------------------- money

bool TryStrToCurr(const QString& texto, Currency& valor, const TFormatSettings& fs) {
    Numero n;
    if (!leDecimal(texto, fs, n)) return false;
    try {
        // Rounds to the four decimals of a Currency and stores them as whole units: "1,23" with a
        // comma as separator is 12300. An EConvertError raised on the way becomes false, as a Try
        // routine must not raise for it.
        valor = Currency::deUnidades(n.arredondado(4).comoInteiro(4));
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

Currency StrToCurr(const QString& texto, const TFormatSettings& fs) {
    return ouErro<Currency>(NAO_NUMERO, texto, [&](Currency& v) { return TryStrToCurr(texto, v, fs); });
}

Currency StrToCurrDef(const QString& texto, Currency padrao, const TFormatSettings& fs) {
    return ouPadrao(padrao, [&](Currency& v) { return TryStrToCurr(texto, v, fs); });
}

QString CurrToStr(Currency valor, const TFormatSettings& fs) {
    // Scientific notation is turned off, so a large amount is still written with all its digits.
    return formatoGeral(decimal::deInteiro(valor.unidades(), 4), fs, false);
}

QString FormatCurr(const QString& mascara, Currency valor, const TFormatSettings& fs) {
    if (mascara.isEmpty()) return CurrToStr(valor, fs);
    return aplicaMascara(mascara, decimal::deInteiro(valor.unidades(), 4), fs);
}

// ------------------------------------------------------------------- dates

QString FormatDateTime(const QString& mascara, TDateTime valor, const TFormatSettings& fs) {
    QString r;
    formataData(r, mascara.isEmpty() ? QStringLiteral("c") : mascara, valor, fs, 0);
    return r;
}

QString DateToStr(TDateTime valor, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, valor, fs); }
QString TimeToStr(TDateTime valor, const TFormatSettings& fs) { return FormatDateTime(fs.LongTimeFormat, valor, fs); }
QString DateTimeToStr(TDateTime valor, const TFormatSettings& fs) {
    return FormatDateTime(QStringLiteral("c"), valor, fs);
}

bool TryStrToDate(const QString& texto, TDateTime& valor, const TFormatSettings& fs) {
    return leTextoTodo(texto, fs, valor, leData);
}

TDateTime StrToDate(const QString& texto, const TFormatSettings& fs) {
    return ouErro<TDateTime>(NAO_DATA, texto, [&](TDateTime& v) { return TryStrToDate(texto, v, fs); });
}

TDateTime StrToDateDef(const QString& texto, TDateTime padrao, const TFormatSettings& fs) {
    return ouPadrao(padrao, [&](TDateTime& v) { return TryStrToDate(texto, v, fs); });
}

bool TryStrToTime(const QString& texto, TDateTime& valor, const TFormatSettings& fs) {
    return leTextoTodo(texto, fs, valor, leHora);
}

TDateTime StrToTime(const QString& texto, const TFormatSettings& fs) {
    return ouErro<TDateTime>(NAO_HORA, texto, [&](TDateTime& v) { return TryStrToTime(texto, v, fs); });
}

bool TryStrToDateTime(const QString& texto, TDateTime& valor, const TFormatSettings& fs) {
    Leitor l{texto};
    TDateTime data;
    // Without a date at the start, the whole text is tried again from its first character as a
    // time. Once a date has been read there is no such second try: what follows must be blank or a
    // valid time.
    if (!leData(l, fs, data)) return TryStrToTime(texto, valor, fs);
    l.brancos();
    if (l.fim()) {
        valor = data;
        return true;
    }
    TDateTime hora;
    if (!leHora(l, fs, hora)) return false;
    l.brancos();
    if (!l.fim()) return false;
    // The time of day is added away from zero, so before day zero it is subtracted: day -1 at
    // 06:00 is -1.25, where a plain sum would give -0.75.
    valor = TDateTime(data.dias() >= 0 ? data.dias() + hora.dias() : data.dias() - hora.dias());
    return true;
}

TDateTime StrToDateTime(const QString& texto, const TFormatSettings& fs) {
    return ouErro<TDateTime>(NAO_DATA_HORA, texto, [&](TDateTime& v) { return TryStrToDateTime(texto, v, fs); });
}

}  // namespace rtl
