/*
 * Keeps the program-wide table from class name to bank factory and supplies what the bank classes
 * share: default answers for the file operations, width-checked bar code fields and small text
 * rules. RegistrarClassesBanco fills the table; a later lookup yields a function that creates a
 * fresh bank object. Campo and CampoEsquerda0 raise when a value does not fit, while Z, B and E in
 * beRegras format without that check.
 */
#include "boleto/beBancoClasse.h"

#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Utilitarios_Texto.h"

#include <QHash>

#include "boleto/beCob001.h"
#include "boleto/beCob004.h"
#include "boleto/beCob021.h"
#include "boleto/beCob033.h"
#include "boleto/beCob094.h"
#include "boleto/beCob104.h"
#include "boleto/beCob212.h"
#include "boleto/beCob224.h"
#include "boleto/beCob237.h"
#include "boleto/beCob246.h"
#include "boleto/beCob275.h"
#include "boleto/beCob329.h"
#include "boleto/beCob341.h"
#include "boleto/beCob347.h"
#include "boleto/beCob356.h"
#include "boleto/beCob399.h"
#include "boleto/beCob409.h"
#include "boleto/beCob422.h"
#include "boleto/beCob453.h"
#include "boleto/beCob457.h"
#include "boleto/beCob479.h"
#include "boleto/beCob604.h"
#include "boleto/beCob643.h"
#include "boleto/beCob653.h"
#include "boleto/beCob707.h"
#include "boleto/beCob745.h"
#include "boleto/beCob748.h"
#include "boleto/beCob756.h"

namespace korvel {

// ---- Registry ----------------------------------------------------------------------------------

namespace {
// QHash keeps no stable order, so ordem records the order of registration beside it.
struct Registro {
    QHash<QString, TbeFabricaBanco> classes;
    QStringList ordem;
};
Registro& RegistroBancos()
{
    static Registro r;
    return r;
}
} // namespace

// Registering a name again replaces its factory but keeps its place, so no name appears twice in
// ordem.
void RegistrarClasseBanco(const QString& nomeClasse, TbeFabricaBanco fabrica)
{
    Registro& r = RegistroBancos();
    if (!r.classes.contains(nomeClasse))
        r.ordem << nomeClasse;
    r.classes.insert(nomeClasse, fabrica);
}

// An unknown name gives a null pointer, which the caller must test before calling it.
TbeFabricaBanco ProcurarClasseBanco(const QString& nomeClasse)
{
    return RegistroBancos().classes.value(nomeClasse, nullptr);
}

QStringList ClassesBancoRegistradas() { return RegistroBancos().ordem; }

void RegistrarClassesBanco()
{
    // One class already registered is enough to skip the whole table, so a class added by hand
    // must come after this call, not before it.
    if (!RegistroBancos().classes.isEmpty())
        return;
    const struct { const char* nome; TbeFabricaBanco fabrica; } bancos[] = {
        {"TbeBanco707", &TbeBanco707::Criar}, {"TbeBanco237", &TbeBanco237::Criar},
        {"TbeBanco001", &TbeBanco001::Criar}, {"TbeBanco004", &TbeBanco004::Criar},
        {"TbeBanco275", &TbeBanco275::Criar}, {"TbeBanco356", &TbeBanco356::Criar},
        {"TbeBanco033", &TbeBanco033::Criar}, {"TbeBanco341", &TbeBanco341::Criar},
        {"TbeBanco453", &TbeBanco453::Criar}, {"TbeBanco422", &TbeBanco422::Criar},
        {"TbeBanco399", &TbeBanco399::Criar}, {"TbeBanco479", &TbeBanco479::Criar},
        {"TbeBanco409", &TbeBanco409::Criar}, {"TbeBanco347", &TbeBanco347::Criar},
        {"TbeBanco653", &TbeBanco653::Criar}, {"TbeBanco745", &TbeBanco745::Criar},
        {"TbeBanco748", &TbeBanco748::Criar}, {"TbeBanco756", &TbeBanco756::Criar},
        {"TbeBanco104", &TbeBanco104::Criar}, {"TbeBanco246", &TbeBanco246::Criar},
        {"TbeBanco212", &TbeBanco212::Criar}, {"TbeBanco643", &TbeBanco643::Criar},
        {"TbeBanco224", &TbeBanco224::Criar}, {"TbeBanco021", &TbeBanco021::Criar},
        {"TbeBanco604", &TbeBanco604::Criar}, {"TbeBanco329", &TbeBanco329::Criar},
        {"TbeBanco457", &TbeBanco457::Criar}, {"TbeBanco094", &TbeBanco094::Criar},
    };
    for (const auto& b : bancos)
        RegistrarClasseBanco(QString::fromLatin1(b.nome), b.fabrica);
}

// ---- The family's shared behaviour -------------------------------------------------------------

bool TbeBancoClasse::OfereceOperacao(const QString& operacao) const
{
    // Names match exactly, case included. The two file operations count as offered here even where
    // the class only raises or answers false.
    static const QStringList operacoes = {
        QStringLiteral("GetNomeBanco"), QStringLiteral("CalcularDigitoNossoNumero"),
        QStringLiteral("GetCampoLivreCodigoBarra"), QStringLiteral("FormatarBoleto"),
        QStringLiteral("GerarRemessa"), QStringLiteral("LerRetorno")};
    return operacoes.contains(operacao);
}

// Needs no return statement, because RemessaIndisponivel is declared noreturn and raises.
bool TbeBancoClasse::GerarRemessa(TbeCobranca*, QStringList&) const { RemessaIndisponivel(CodigoBanco()); }

bool TbeBancoClasse::LerRetorno(TbeCobranca*, const TLinhasRetorno&) const
{
    RetornoIndisponivel(CodigoBanco(), QStringLiteral("retorno"));
}

void TbeBancoClasse::RemessaIndisponivel(const QString& codigo) const
{
    throw Exception(QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                        .arg(codigo, GetNomeBanco()));
}

void TbeBancoClasse::RetornoIndisponivel(const QString& codigo, const QString& arquivo) const
{
    throw Exception(QStringLiteral("Processamento de arquivo %1 não está disponível para o banco %2 - %3")
                        .arg(arquivo, codigo, GetNomeBanco()));
}

// Formatting at the value's own length cuts nothing, so the callers can measure the whole text.
static QString TextoDeArquivo(const QString& valor)
{
    // The text as the formatter sees it before cutting: cleaned, upper case, trimmed.
    return FormatarCampo(valor, int(valor.size()), true, QLatin1Char(' ')).trimmed();
}

QString TbeBancoClasse::Campo(const QString& nome, const QString& valor, int largura) const
{
    const QString t = TextoDeArquivo(valor);
    // Leading zeros do not count, since the field is zero-filled on the left anyway: "000123" fits
    // a width of 3, "1234" does not, and a value of zeros alone fits.
    int i = 0;
    while (i < t.size() && t.at(i) == QLatin1Char('0'))
        ++i;
    if (t.size() - i > largura)
        throw Exception(QStringLiteral("O campo %1 (\"%2\") tem mais de %3 posições e não cabe no código de "
                                       "barras do banco %4")
                            .arg(nome, valor).arg(largura).arg(CodigoBanco()));
    return FormatarCampo(valor, largura, false, QLatin1Char('0'));
}

QString TbeBancoClasse::CampoEsquerda0(const QString& nome, const QString& valor, int largura) const
{
    // Leading zeros count here, because the text starts at the left edge and each character holds
    // its place: "0012" is refused at width 3, where Campo would accept it.
    if (TextoDeArquivo(valor).size() > largura)
        throw Exception(QStringLiteral("O campo %1 (\"%2\") tem mais de %3 posições e não cabe no código de "
                                       "barras do banco %4")
                            .arg(nome, valor).arg(largura).arg(CodigoBanco()));
    return FormatarCampo(valor, largura, true, QLatin1Char('0'));
}

namespace beRegras {

QString Z(const QString& x, int n) { return FormatarCampo(x, n, false, QLatin1Char('0')); }
QString B(const QString& x, int n) { return FormatarCampo(x, n, false, QLatin1Char(' ')); }
QString E(const QString& x, int n) { return FormatarCampo(x, n, true, QLatin1Char(' ')); }

// Strips blanks and control characters at both ends; unlike QString::trimmed it keeps a no-break
// space. Text of blanks alone ends with i equal to j and gives an empty string.
QString Trim(const QString& x)
{
    int i = 0, j = int(x.size());
    while (i < j && x.at(i).unicode() <= ' ')
        ++i;
    while (j > i && x.at(j - 1).unicode() <= ' ')
        --j;
    return x.mid(i, j - i);
}

// Positions count from 1. A start below 1 moves to 1 without shortening the count, so
// Copy("12345", 0, 3) gives "123"; a count past the end gives what is there, so Copy("12345", 4,
// 9) gives "45".
QString Copy(const QString& x, int inicio, int quantidade)
{
    if (inicio < 1)
        inicio = 1;
    return quantidade > 0 ? x.mid(inicio - 1, quantidade) : QString();
}

// Remainders 2 to 10 give 9 down to 1, for instance 5 gives 6. Remainder 1 would give 10, which
// needs two positions, so a letter takes its place.
QString MapeamentoP(int resto)
{
    if (resto == 1)
        return QStringLiteral("P");
    if (resto == 0)
        return QStringLiteral("0");
    return QString::number(11 - resto);
}

} // namespace beRegras
} // namespace korvel
