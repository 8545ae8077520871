/*
 * Opens one of the module's forms from a table that ties a name to an exported function, the keys
 * it wants and the way it is called. A caller looks the name up, has the typed keys checked
 * against that entry, and hands both to Open, which resolves the symbol and casts it to the
 * signature the entry states. Open repeats none of the key checks, so parsing has to come first.
 * One kind of call passes its keys through a database table instead of arguments.
 */
#include "host/openers.h"

#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QRegularExpression>
#include <dlfcn.h>
#include <vector>

namespace host {

const QList<Opener>& Openers()
{
    // A row's key rule and call form must agree, since ParseKeys enforces the first and Open goes
    // by the second: a row with None and Key would pass 0 as its key. The call form must also
    // match the export's real parameters, because the cast is unchecked. The list lives until the
    // program ends, so pointers from FindOpener stay valid.
    static const QList<Opener> all = {
        {QStringLiteral("nfe"), QStringLiteral("Gerenciador e-Doc: NF-e"), "gerenciarNFe", OpenerKeys::One, OpenerCall::Key,
         QStringLiteral("the issued document's ID_NOTA_FISCAL")},
        {QStringLiteral("cte"), QStringLiteral("Gerenciador e-Doc: CT-e"), "gerenciarCTe", OpenerKeys::List, OpenerCall::Keys,
         QStringLiteral("the CT-e ids (ID_CTE)")},
        {QStringLiteral("viagem"), QStringLiteral("Gerenciador e-Doc: Viagens"), "gerenciarViagem", OpenerKeys::List, OpenerCall::Keys,
         QStringLiteral("the trips (ID_CTE_VIAGEM)")},
        {QStringLiteral("mdfe"), QStringLiteral("Gerenciador e-Doc: MDF-e"), "gerenciarMDFe", OpenerKeys::List, OpenerCall::Keys,
         QStringLiteral("the MDF-e ids (ID_MDFE)")},
        {QStringLiteral("nfse"), QStringLiteral("Gerenciador e-Doc: NFS-e"), "gerenciarNFSe", OpenerKeys::List, OpenerCall::Keys,
         QStringLiteral("the service invoices (ID_NOTA_FISCAL)")},
        {QStringLiteral("romaneio"), QStringLiteral("Gerenciador e-Doc: Romaneios"), "gerenciarRomaneio", OpenerKeys::List, OpenerCall::ListedKeys,
         QStringLiteral("the romaneios (SEQUENCIAL_ROMANEIO)")},
        {QStringLiteral("ordem-compra"), QStringLiteral("Gerenciador e-Doc: Ordem de Compra"), "gerenciarOrdemCompra", OpenerKeys::One, OpenerCall::Key,
         QStringLiteral("the purchase order (ID_ORDEM_COMPRA)")},
        {QStringLiteral("xml"), QStringLiteral("Importação de XML"), "Ex_F_Dados_XML_Novo", OpenerKeys::None, OpenerCall::Company, QString()},
        {QStringLiteral("boleto"), QStringLiteral("Boletos"), "Ex_F_eDocImpressaoBoleto", OpenerKeys::List, OpenerCall::CompanyKeys,
         QStringLiteral("the invoices (SEQUENCIAL_NOTA)")},
        {QStringLiteral("titulos"), QStringLiteral("Contas a Pagar"), "Ex_F_Titulo_Pagar", OpenerKeys::None, OpenerCall::Nothing, QString()},
        {QStringLiteral("monitoramento"), QStringLiteral("Monitoramento de Viagens"), "Ex_F_IntegracaoMonitoramentoViagens",
         OpenerKeys::One, OpenerCall::CompanyKey, QStringLiteral("the romaneio (SEQUENCIAL_ROMANEIO)")},
    };
    return all;
}

// The match is case-sensitive, so "NFE" gives a null pointer, which the caller must test for.
const Opener* FindOpener(const QString& name)
{
    for (const Opener& o : Openers())
        if (o.name == name)
            return &o;
    return nullptr;
}

QString OpenersUsage()
{
    QString text;
    for (const Opener& o : Openers()) {
        // The negative width pads on the right: "nfe" gets 11 blanks and "monitoramento", with 13
        // letters, gets one. A name of 14 or more would run into its caption.
        QString line = QStringLiteral("      %1").arg(o.name, -14) + o.caption;
        if (o.keys != OpenerKeys::None)
            line += QStringLiteral("; --key: ") + o.keysMeaning;
        text += line + QLatin1Char('\n');
    }
    return text;
}

// On failure keys may still hold the numbers read before the bad one, so use the list only when
// the result is true.
bool ParseKeys(const Opener& opener, const QString& text, QList<double>& keys, QString& message)
{
    keys.clear();
    // A run of commas and blanks is one separator and empty parts are dropped: "9601, 9602," gives
    // two keys, and a text of blanks gives none.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double key = part.toDouble(&ok);
        if (!ok) {
            message = QStringLiteral("a key of %1 must be a number, not '%2'").arg(opener.name, part);
            return false;
        }
        keys << key;
    }
    if (opener.keys == OpenerKeys::None && !keys.isEmpty()) {
        message = QStringLiteral("%1 takes no key").arg(opener.name);
        return false;
    }
    if (opener.keys != OpenerKeys::None && keys.isEmpty()) {
        message = QStringLiteral("%1 needs --key: %2").arg(opener.name, opener.keysMeaning);
        return false;
    }
    if (opener.keys == OpenerKeys::One && keys.size() != 1) {
        message = QStringLiteral("%1 takes one key: %2").arg(opener.name, opener.keysMeaning);
        return false;
    }
    return true;
}

namespace {
// The key list the romaneio view reads its romaneios from, as the enterprise system fills it.
constexpr int kChaveRomaneios = 14;

void limpaChaves(oracle::Session* s)
{
    s->execute(QStringLiteral("DELETE KORVEL.CLAUSULA_IN WHERE CHAVE = :CHAVE"), {{QStringLiteral("CHAVE"), double(kChaveRomaneios)}});
}
} // namespace

bool Open(void* library, korvel_ora_session* session, const Opener& opener, int company, const QList<double>& keys, QString& message)
{
    // The null test matters because dlsym on Linux takes a null handle as a search of the whole
    // program, which could find a symbol outside the module.
    void* entry = library ? dlsym(library, opener.symbol) : nullptr;
    if (!entry) {
        message = QStringLiteral("the module does not export %1: \"%2\" cannot be opened with this module")
                      .arg(QString::fromLatin1(opener.symbol), opener.caption);
        return false;
    }
    // The exports take a plain pointer and a count, so the keys are copied into one contiguous
    // block that outlives the call.
    const std::vector<double> list(keys.begin(), keys.end());
    const int first = keys.isEmpty() ? 0 : int(keys.first());
    switch (opener.call) {
    case OpenerCall::Key: reinterpret_cast<void (*)(int)>(entry)(first); break;
    case OpenerCall::Keys: reinterpret_cast<void (*)(const double*, int)>(entry)(list.data(), int(list.size())); break;
    case OpenerCall::Company: reinterpret_cast<void (*)(int)>(entry)(company); break;
    case OpenerCall::CompanyKeys:
        reinterpret_cast<void (*)(int, const double*, int)>(entry)(company, list.data(), int(list.size()));
        break;
    case OpenerCall::CompanyKey: reinterpret_cast<void (*)(int, double)>(entry)(company, keys.value(0)); break;
    case OpenerCall::Nothing: reinterpret_cast<void (*)()>(entry)(); break;
    case OpenerCall::ListedKeys: {
        oracle::Session* s = oracle::sessionFromHandle(session);
        // Clearing first keeps rows left under the same key from joining this list.
        limpaChaves(s);
        for (double key : keys)
            s->execute(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)"),
                       {{QStringLiteral("CHAVE"), double(kChaveRomaneios)}, {QStringLiteral("NUMERO"), key}});
        // Built before the call so that the rows go away on a normal return and also when the
        // export throws. It swallows its own error because a second exception during unwinding
        // would end the program.
        struct Limpa {
            oracle::Session* s;
            ~Limpa()
            {
                try {
                    limpaChaves(s);
                } catch (const std::exception&) {
                    // The module's own failure is the one the caller gets.
                }
            }
        } limpa{s};
        reinterpret_cast<void (*)()>(entry)();
        break;
    }
    }
    return true;
}

} // namespace host
