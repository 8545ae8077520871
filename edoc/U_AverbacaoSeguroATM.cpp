/*
 * Describes the insurer's SOAP interface in tables and sends the proxy's operations through one
 * shared function. The parameter arrays feed kOperations, which feeds ATMWebSvrPortType_Info, and
 * that is what the registry and Invoke are given. ObtemServicoAverbacao binds a transport to the
 * address and wraps it in a proxy, whose methods hand their operation name and values to chama.
 * The interface must be registered before a call, so Initialization runs at load and is called
 * again, as a no-op by then, from the getter and from chama.
 */
#include "edoc/U_AverbacaoSeguroATM.h"

#include "platform/core/settings.h"
#include "platform/net/http.h"
#include "platform/net/soap.h"

#include <iterator>

namespace korvel::edoc::U_AverbacaoSeguroATM {

using namespace ::korvel::net::soap;

namespace {

constexpr ParamDir In = ParamDir::In;
// The entries follow the order in which averbaCTe and averbaCTe20 list their values: chama fills
// arguments by position, so swapping two entries here would send the password under another name.
const ParamInfo kDocumentoCTe[] = {{"usuario", Kind::String, nullptr, In}, {"senha", Kind::String, nullptr, In},
    {"codatm", Kind::String, nullptr, In}, {"xmlCTe", Kind::String, nullptr, In}};
const ParamInfo kDocumentoNFe[] = {{"usuario", Kind::String, nullptr, In}, {"senha", Kind::String, nullptr, In},
    {"codatm", Kind::String, nullptr, In}, {"xmlNFe", Kind::String, nullptr, In}};
const ParamInfo kAverbaATM[] = {{"usuario", Kind::String, nullptr, In}, {"senha", Kind::String, nullptr, In},
    {"codatm", Kind::String, nullptr, In}, {"Serie", Kind::String, nullptr, In}, {"Numero", Kind::String, nullptr, In},
    {"UFOrigem", Kind::String, nullptr, In}, {"UFDestino", Kind::String, nullptr, In}, {"Urbano", Kind::String, nullptr, In},
    {"TipoMercadoria", Kind::String, nullptr, In}, {"ValorMercadoria", Kind::String, nullptr, In},
    {"Placa", Kind::String, nullptr, In}, {"CodigoLiberacao", Kind::String, nullptr, In},
    {"CPFMotorista", Kind::String, nullptr, In}, {"CNPJEmissor", Kind::String, nullptr, In}, {"OCD", Kind::String, nullptr, In},
    {"IC", Kind::String, nullptr, In}, {"RI", Kind::String, nullptr, In}, {"TranspProprio", Kind::String, nullptr, In},
    {"DataEmissao", Kind::String, nullptr, In}, {"TipoDocto", Kind::String, nullptr, In},
    {"TipoTransporte", Kind::String, nullptr, In}, {"TipoMovimento", Kind::String, nullptr, In},
    {"TaxaRCFDC", Kind::String, nullptr, In}, {"PercursoComplementar", Kind::String, nullptr, In},
    {"PercursoComplementarTransporte", Kind::String, nullptr, In}, {"PercursoComplementarUFOrigem", Kind::String, nullptr, In},
    {"PercursoComplementarUFDestino", Kind::String, nullptr, In}, {"RGMotorista", Kind::String, nullptr, In},
    {"Ramo", Kind::String, nullptr, In}, {"Filial", Kind::String, nullptr, In}, {"Rastreado", Kind::String, nullptr, In},
    {"Escolta", Kind::String, nullptr, In}, {"Observacoes", Kind::String, nullptr, In},
    {"ValorContainner", Kind::String, nullptr, In}, {"ValorAcessorios", Kind::String, nullptr, In},
    {"MeiosProprios", Kind::String, nullptr, In}, {"DataEmbarque", Kind::String, nullptr, In},
    {"ValorFrete", Kind::String, nullptr, In}, {"ValorDespesas", Kind::String, nullptr, In},
    {"ValorImpostos", Kind::String, nullptr, In}, {"ValorLucrosEsperados", Kind::String, nullptr, In},
    {"ValorAvarias", Kind::String, nullptr, In}, {"CodigoDaMercadoria", Kind::String, nullptr, In},
    {"HoraEmbarque", Kind::String, nullptr, In}, {"CEPOrigem", Kind::String, nullptr, In},
    {"CEPDestino", Kind::String, nullptr, In}, {"CNPJDDR", Kind::String, nullptr, In},
    {"MercadoriaNova", Kind::String, nullptr, In}, {"TipoDeViagem", Kind::String, nullptr, In}};
const ParamInfo kListaErros[] = {{"usuario", Kind::String, nullptr, In}, {"senha", Kind::String, nullptr, In},
    {"codatm", Kind::String, nullptr, In}};
const ParamInfo kAddBackMail[] = {{"usuario", Kind::String, nullptr, In}, {"senha", Kind::String, nullptr, In},
    {"codatm", Kind::String, nullptr, In}, {"aplicacao", Kind::String, nullptr, In}, {"assunto", Kind::String, nullptr, In},
    {"remetentes", Kind::String, nullptr, In}, {"destinatarios", Kind::String, nullptr, In},
    {"corpo", Kind::String, nullptr, In}, {"chave", Kind::String, nullptr, In}, {"chaveresp", Kind::String, nullptr, In}};
constexpr ParamInfo kTexto{"", Kind::String, nullptr, ParamDir::Out};

// The names must match the strings the proxy methods give to chama. averbaCTe and averbaCTe20
// share one parameter array, as do the two NFe operations, so a change to such an array changes
// both of its operations; std::size keeps the counts in step.
const OperationInfo kOperations[] = {
    {"averbaCTe", kDocumentoCTe, int(std::size(kDocumentoCTe)), true, kTexto},
    {"averbaCTe20", kDocumentoCTe, int(std::size(kDocumentoCTe)), true, kTexto},
    {"averbaNFe", kDocumentoNFe, int(std::size(kDocumentoNFe)), true, kTexto},
    {"averbaNFe20", kDocumentoNFe, int(std::size(kDocumentoNFe)), true, kTexto},
    {"averbaATM", kAverbaATM, int(std::size(kAverbaATM)), true, kTexto},
    {"listaErros", kListaErros, int(std::size(kListaErros)), true, kTexto},
    {"AddBackMail", kAddBackMail, int(std::size(kAddBackMail)), true, kTexto},
};

bool gRegistrado = false;
// Its constructor registers the interface while the program loads. gRegistrado has a constant
// initial value, set before any constructor runs, so it is not put back to false afterwards.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;

// Wraps each text in a SoapValue and calls the operation by name. The number and order of valores
// must be those of the operation's parameter array.
QString chama(THTTPRIO& rio, const char* operacao, std::initializer_list<QString> valores)
{
    // Load-time code of another unit may call before gAtLoad has run, as the order between units
    // is not fixed.
    Initialization();
    // Sized up front because args keeps addresses of its elements: growing v by push_back could
    // move them and leave those addresses dangling.
    std::vector<SoapValue> v(valores.size());
    std::vector<CallArg> args;
    size_t i = 0;
    for (const QString& s : valores) {
        v[i].text = s;
        args.push_back({&v[i]});
        ++i;
    }
    SoapValue r;
    rio.Invoke(ATMWebSvrPortType_Info, QString::fromLatin1(operacao), args, &r);
    return r.text;
}

} // namespace

const InterfaceInfo ATMWebSvrPortType_Info{"ATMWebSvrPortType", "", kOperations, int(std::size(kOperations))};

// The caller keeps ownership of rio, which must outlive this object.
ATMWebSvrPortType::ATMWebSvrPortType(THTTPRIO& rio) : rio_(&rio) {}
// rio_ is declared before own_ and so is set first, while own still holds the transport; with the
// members swapped it would be read after the move, as null.
ATMWebSvrPortType::ATMWebSvrPortType(std::unique_ptr<THTTPRIO> own) : rio_(own.get()), own_(std::move(own)) {}
// Defined here because the header only forward-declares THTTPRIO, and unique_ptr needs the full
// type to delete it.
ATMWebSvrPortType::~ATMWebSvrPortType() = default;

QString ATMWebSvrPortType::averbaCTe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe)
{
    return chama(*rio_, "averbaCTe", {usuario, senha, codatm, xmlCTe});
}
QString ATMWebSvrPortType::averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe)
{
    return chama(*rio_, "averbaCTe20", {usuario, senha, codatm, xmlCTe});
}
QString ATMWebSvrPortType::averbaNFe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe)
{
    return chama(*rio_, "averbaNFe", {usuario, senha, codatm, xmlNFe});
}
QString ATMWebSvrPortType::averbaNFe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe)
{
    return chama(*rio_, "averbaNFe20", {usuario, senha, codatm, xmlNFe});
}
QString ATMWebSvrPortType::listaErros(const QString& usuario, const QString& senha, const QString& codatm)
{
    return chama(*rio_, "listaErros", {usuario, senha, codatm});
}

QString EnderecoAverbacao(bool UseWSDL)
{
    QString host = ::korvel::InstallationSetting(QStringLiteral("ATM_AVERBACAO_HOST")).trimmed();
    if (host.isEmpty())
        throw ::korvel::Exception(QStringLiteral("Endereço do serviço de averbação não configurado (ATM_AVERBACAO_HOST)."));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + (UseWSDL ? QStringLiteral("/index.soap?wsdl/averbaCTeRequest") : QStringLiteral("/index.soap"));
}

std::unique_ptr<ATMWebSvrPortType> ObtemServicoAverbacao(bool UseWSDL, const QString& Addr, THTTPRIO* HTTPRIO)
{
    Initialization();
    // The setting is read only when Addr is empty, so a caller that gives an address can work
    // without ATM_AVERBACAO_HOST.
    const QString endereco = Addr.isEmpty() ? EnderecoAverbacao(UseWSDL) : Addr;
    std::unique_ptr<THTTPRIO> proprio;
    THTTPRIO* rio = &THTTPRIO::GivenOrOwn(HTTPRIO, proprio);
    // With the description the address is the one its port names.
    rio->Bind(endereco, UseWSDL, QStringLiteral("ATMWebSvr"), QStringLiteral("ATMWebSvrPort"));
    // A password refused over plain http is told with the setting to change.
    rio->HTTPWebNode().Options().addressSetting = QStringLiteral("ATM_AVERBACAO_HOST");
    // Ownership moves into the proxy here; left in proprio, the transport would be destroyed on
    // return.
    return proprio ? std::make_unique<ATMWebSvrPortType>(std::move(proprio)) : std::make_unique<ATMWebSvrPortType>(*rio);
}

void Initialization()
{
    if (gRegistrado)
        return;
    gRegistrado = true;
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(QStringLiteral("U_AverbacaoSeguroATM"));
    inv.RegisterInterface(ATMWebSvrPortType_Info, QStringLiteral("urn:ATMWebSvr"), QStringLiteral("ISO-8859-1"));
    // %operationName% stands for the operation called, so averbaCTe goes out with the action
    // urn:ATMWebSvr#averbaCTe.
    inv.RegisterDefaultSOAPAction(ATMWebSvrPortType_Info, QStringLiteral("urn:ATMWebSvr#%operationName%"));
    // Clears the unit name so that later registrations are not put under this one.
    inv.SetCurrentUnit({});
}

} // namespace korvel::edoc::U_AverbacaoSeguroATM
