// The version-2 form's readers of the document's taxes: the ICMS, IPI, PIS and COFINS groups of an
// NF-e 3.10 item and the ICMS of a CT-e. Each group is a choice: the first variant whose code
// (CST, or CSOSN for the Simples Nacional ones) has text is the one read, and every value it
// carries lands in the output of its meaning, as the document writes it.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"

#include <iterator>

namespace korvel::xml_import {

namespace {

// The elements one variant carries, by the output each one fills (nullptr: left empty).
struct VarianteICMS {
    const char* grupo;
    bool simples; // a CSOSN alone instead of origin and CST
    const char* aliquota;
    const char* aliquotaST;
    const char* base;
    const char* baseST;
    const char* valor;
    const char* valorST;
};

// In the layout's order. The sharing of ICMS between states (ICMSPart) carries the item's own and
// its ST values; the ST withheld earlier (ICMSST, ICMSSN500) is ST base and ST value.
const VarianteICMS kVariantesNFe[] = {
    {"ICMS00", false, "pICMS", nullptr, "vBC", nullptr, "vICMS", nullptr},
    {"ICMS10", false, "pICMS", "pICMSST", "vBC", "vBCST", "vICMS", "vICMSST"},
    {"ICMS20", false, "pICMS", nullptr, "vBC", nullptr, "vICMS", nullptr},
    {"ICMS30", false, nullptr, "pICMSST", nullptr, "vBCST", nullptr, "vICMSST"},
    {"ICMS40", false, nullptr, nullptr, nullptr, nullptr, "vICMSDeson", nullptr},
    {"ICMS51", false, "pICMS", nullptr, "vBC", nullptr, "vICMS", nullptr},
    {"ICMS60", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS70", false, "pICMS", "pICMSST", "vBC", "vBCST", "vICMS", "vICMSST"},
    {"ICMS90", false, "pICMS", "pICMSST", "vBC", "vBCST", "vICMS", "vICMSST"},
    {"ICMSPart", false, "pICMS", "pICMSST", "vBC", "vBCST", "vICMS", "vICMSST"},
    {"ICMSST", false, nullptr, nullptr, nullptr, "vBCSTRet", nullptr, "vICMSSTRet"},
    {"ICMSSN101", true, "pCredSN", nullptr, nullptr, nullptr, "vCredICMSSN", nullptr},
    {"ICMSSN102", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN201", true, "pCredSN", nullptr, nullptr, nullptr, "vCredICMSSN", nullptr},
    {"ICMSSN202", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN500", true, nullptr, nullptr, nullptr, "vBCSTRet", nullptr, "vICMSSTRet"},
    {"ICMSSN900", true, "pICMS", "pICMSST", "vBC", "vBCST", "vICMS", "vICMSST"},
};

QString textoDoElemento(const Ref<IXMLNode>& grupo, const char* elemento)
{
    return elemento ? comum::textoFilho(grupo, QString::fromLatin1(elemento)) : QString();
}

} // namespace

TributoLido TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RetornaImpostoICMS(const Ref<IXMLNode>& ICMS, bool layout200)
{
    TributoLido r;
    const VarianteICMS* escolhida = nullptr;
    Ref<IXMLNode> no;
    for (const VarianteICMS& v : kVariantesNFe) {
        no = comum::filho(ICMS, QString::fromLatin1(v.grupo));
        if (!textoDoElemento(no, v.simples ? "CSOSN" : "CST").isEmpty()) {
            escolhida = &v;
            break;
        }
    }
    // With no variant present the last one is read without a test: all empty when it is absent.
    if (!escolhida) {
        escolhida = &kVariantesNFe[std::size(kVariantesNFe) - 1];
        no = comum::filho(ICMS, QString::fromLatin1(escolhida->grupo));
    }
    r.CST = escolhida->simples ? textoDoElemento(no, "CSOSN") : textoDoElemento(no, "orig") + textoDoElemento(no, "CST");
    r.Aliquota = textoDoElemento(no, escolhida->aliquota);
    r.AliquotaST = textoDoElemento(no, escolhida->aliquotaST);
    r.Base = textoDoElemento(no, escolhida->base);
    r.BaseST = textoDoElemento(no, escolhida->baseST);
    // Layout 2.00's ICMS40 holds the relieved ICMS as vICMS; 3.10 calls it vICMSDeson.
    const bool relievedEm200 = layout200 && QByteArray(escolhida->grupo) == "ICMS40";
    r.Valor = textoDoElemento(no, relievedEm200 ? "vICMS" : escolhida->valor);
    r.ValorST = textoDoElemento(no, escolhida->valorST);
    return r;
}

TributoLido TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RetornaImpostoICMSCTe(const Ref<IXMLNode>& imp)
{
    TributoLido r;
    const Ref<IXMLNode> icms = comum::filho(imp, QStringLiteral("ICMS"));
    struct Variante {
        const char* grupo;
        const char* aliquota;
        const char* base;
        const char* valor;
        const char* reducao;
    };
    // A CT-e has no ST of its own: the reductions are the base's and the carrier's presumed credit
    // (vCred) has no place on the row.
    static const Variante variantes[] = {
        {"ICMS00", "pICMS", "vBC", "vICMS", nullptr},
        {"ICMS20", "pICMS", "vBC", "vICMS", "pRedBC"},
        {"ICMS45", nullptr, nullptr, nullptr, nullptr},
        {"ICMS60", nullptr, nullptr, nullptr, nullptr},
        {"ICMS90", "pICMS", "vBC", "vICMS", "pRedBC"},
        {"ICMSOutraUF", "pICMSOutraUF", "vBCOutraUF", "vICMSOutraUF", "pRedBCOutraUF"},
    };
    for (const Variante& v : variantes) {
        const Ref<IXMLNode> no = comum::filho(icms, QString::fromLatin1(v.grupo));
        const QString cst = textoDoElemento(no, "CST");
        if (cst.isEmpty())
            continue;
        r.CST = cst;
        // Exempt, not taxed or deferred: nothing is due.
        if (QByteArray(v.grupo) == "ICMS45") {
            r.Aliquota = r.Base = r.Valor = QStringLiteral("0");
            return r;
        }
        r.Aliquota = textoDoElemento(no, v.aliquota);
        r.Base = textoDoElemento(no, v.base);
        r.Valor = textoDoElemento(no, v.valor);
        r.Reducao = textoDoElemento(no, v.reducao);
        return r;
    }
    // The Simples Nacional carrier: layouts 3.00 on write its CST (90); 2.00 marks the group with
    // indSN alone, for the same situation.
    const Ref<IXMLNode> simples = comum::filho(icms, QStringLiteral("ICMSSN"));
    r.CST = textoDoElemento(simples, "CST");
    if (r.CST.isEmpty() && !textoDoElemento(simples, "indSN").isEmpty())
        r.CST = QStringLiteral("90");
    return r;
}

TributoLido TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RetornaImpostoIPI(const Ref<IXMLNode>& IPI)
{
    TributoLido r;
    comum::leIPI(IPI, r.Aliquota, r.Base, r.Valor, r.CST);
    return r;
}

TributoLido TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RetornaImpostoPIS(const Ref<IXMLNode>& PIS)
{
    TributoLido r;
    comum::leContribuicao(PIS, "PIS", r.Aliquota, r.Base, r.Valor, r.CST);
    return r;
}

TributoLido TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RetornaImpostoCOFINS(const Ref<IXMLNode>& COFINS)
{
    TributoLido r;
    comum::leContribuicao(COFINS, "COFINS", r.Aliquota, r.Base, r.Valor, r.CST);
    return r;
}

} // namespace korvel::xml_import
