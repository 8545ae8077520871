// The readers of one document item's taxes: the ICMS, IPI, PIS and COFINS groups of an NF-e 4.00
// item and the ICMS group of a CT-e, each turned into plain texts as the document writes them.
// The groups are choices: the first child whose CST (or CSOSN) has text is the one read.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"

#include "platform/xml/xmldom.h"

#include <iterator>

namespace korvel::xml_import {

namespace {

Ref<IXMLNode> filho(const Ref<IXMLNode>& no, const char* nome)
{
    return no ? no->ChildNodes()->FindNode(QString::fromLatin1(nome)) : Ref<IXMLNode>();
}

QString texto(const Ref<IXMLNode>& no, const char* nome)
{
    Ref<IXMLNode> f = filho(no, nome);
    return f && f->IsTextElement() ? f->Text() : QString();
}

// The outputs a group fills, by the element each one reads (nullptr: left empty).
struct GrupoICMS {
    const char* grupo;
    bool simples; // the Simples Nacional groups carry a CSOSN instead of origin and CST
    const char* aliquota;
    const char* base;
    const char* valor;
    const char* aliquotaST;
    const char* baseST;
    const char* valorST;
    const char* reducaoST;
    const char* reducao;
};

const GrupoICMS kGruposICMS[] = {
    {"ICMS00", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS10", false, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", "pRedBCST", nullptr},
    {"ICMS20", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, "pRedBC"},
    {"ICMS30", false, nullptr, nullptr, nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST", nullptr},
    {"ICMS40", false, nullptr, nullptr, "vICMSDeson", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS51", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS60", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS70", false, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", "pRedBCST", "pRedBC"},
    {"ICMS90", false, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", "pRedBCST", nullptr},
    {"ICMSSN101", true, "pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN102", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN201", true, "pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN202", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // The retained base goes to the ICMS base and the retained value to the ST base.
    {"ICMSSN500", true, nullptr, "vBCSTRet", nullptr, nullptr, "vICMSSTRet", nullptr, nullptr, nullptr},
    {"ICMSSN900", true, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", "pRedBCST", nullptr},
};

QString le(const Ref<IXMLNode>& grupo, const char* elemento) { return elemento ? texto(grupo, elemento) : QString(); }

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RetornaImpostoICMS(const Ref<IXMLNode>& ICMS, QString& Aliquota, QString& AliquotaST,
                                                                  QString& Base, QString& BaseST, QString& Valor, QString& ValorST,
                                                                  QString& AliquotaReducao, QString& AliquotaReducaoST, QString& CST)
{
    for (QString* s : {&Aliquota, &AliquotaST, &Base, &BaseST, &Valor, &ValorST, &AliquotaReducao, &AliquotaReducaoST, &CST})
        s->clear();
    const GrupoICMS* escolhido = nullptr;
    Ref<IXMLNode> no;
    for (const GrupoICMS& g : kGruposICMS) {
        no = filho(ICMS, g.grupo);
        if (!texto(no, g.simples ? "CSOSN" : "CST").isEmpty()) {
            escolhido = &g;
            break;
        }
    }
    // With no group found the last Simples Nacional group is read without a test, so an item
    // without ICMS gives an empty CST.
    if (!escolhido) {
        escolhido = &kGruposICMS[std::size(kGruposICMS) - 1];
        no = filho(ICMS, escolhido->grupo);
    }
    CST = escolhido->simples ? texto(no, "CSOSN") : texto(no, "orig") + texto(no, "CST");
    Aliquota = le(no, escolhido->aliquota);
    Base = le(no, escolhido->base);
    Valor = le(no, escolhido->valor);
    AliquotaST = le(no, escolhido->aliquotaST);
    BaseST = le(no, escolhido->baseST);
    ValorST = le(no, escolhido->valorST);
    AliquotaReducaoST = le(no, escolhido->reducaoST);
    AliquotaReducao = le(no, escolhido->reducao);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RetornaImpostoICMSCTe(const Ref<IXMLNode>& imp, QString& Aliquota, QString& AliquotaST,
                                                                     QString& Base, QString& BaseST, QString& Valor, QString& ValorST,
                                                                     QString& CST)
{
    for (QString* s : {&Aliquota, &AliquotaST, &Base, &BaseST, &Valor, &ValorST, &CST})
        s->clear();
    const Ref<IXMLNode> icms = filho(imp, "ICMS");
    for (const char* grupo : {"ICMS00", "ICMS20", "ICMS45", "ICMS60", "ICMS90"}) {
        const Ref<IXMLNode> no = filho(icms, grupo);
        const QString cst = texto(no, "CST");
        if (cst.isEmpty())
            continue;
        CST = cst;
        const QByteArray g(grupo);
        if (g == "ICMS45") {
            Aliquota = Base = Valor = QStringLiteral("0");
        } else if (g != "ICMS60") {
            Aliquota = texto(no, "pICMS");
            Base = texto(no, "vBC");
            Valor = texto(no, "vICMS");
            // The outsourced-state group carries its reduction and credit in the ST outputs.
            if (g == "ICMS90") {
                AliquotaST = texto(no, "pRedBC");
                BaseST = texto(no, "vBC");
                ValorST = texto(no, "vCred");
            }
        }
        return;
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RetornaImpostoIPI(const Ref<IXMLNode>& IPI, QString& Aliquota, QString& Base,
                                                                 QString& Valor, QString& CST)
{
    comum::leIPI(IPI, Aliquota, Base, Valor, CST);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RetornaImpostoCOFINS(const Ref<IXMLNode>& COFINS, QString& Aliquota, QString& Base,
                                                                    QString& Valor, QString& CST)
{
    comum::leContribuicao(COFINS, "COFINS", Aliquota, Base, Valor, CST);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RetornaImpostoPIS(const Ref<IXMLNode>& PIS, QString& Aliquota, QString& Base,
                                                                 QString& Valor, QString& CST)
{
    comum::leContribuicao(PIS, "PIS", Aliquota, Base, Valor, CST);
}

} // namespace korvel::xml_import
