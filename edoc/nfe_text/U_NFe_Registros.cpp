// One invoice's block of the NF-e text: identification, issuer and recipient; each item with its
// ICMS, IPI, PIS and COFINS records; totals, transport and additional information. Every field
// is written as the header or item row gives it; a record is its tag, each field followed by
// "|", and a carriage return.
#include "edoc/nfe_text/U_NFe.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

namespace korvel::edoc {

namespace {

const QString kFimLinha = QStringLiteral("\r");

QString linha(const QString& tag, const QStringList& campos = {})
{
    QString r = tag + QLatin1Char('|');
    for (const QString& c : campos)
        r += c + QLatin1Char('|');
    return r + kFimLinha;
}

// The fields of a row by name, in order.
QStringList valores(const TQuery* q, std::initializer_list<const char*> nomes)
{
    QStringList r;
    for (const char* n : nomes)
        r << q->FieldByName(QString::fromLatin1(n))->AsString();
    return r;
}

int comoNumero(const QString& codigo)
{
    bool ok = false;
    const int n = codigo.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// The ICMS line by its situation code. A code outside the known groups still ends its line,
// with the origin and the code as the exempt group writes them.
QString linhaIcms(const TQuery* q)
{
    const QString tag = QStringLiteral("N") + q->FieldByName(QStringLiteral("TAG_N"))->AsString();
    const QString cst = q->FieldByName(QStringLiteral("CST"))->AsString();
    QStringList campos = valores(q, {"orig"});
    const int numero = comoNumero(cst);
    if (cst == QLatin1String("00"))
        campos << valores(q, {"CST", "modBC", "vBC", "pICMS", "vICMS"});
    else if (cst == QLatin1String("10"))
        campos << valores(q, {"CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"});
    else if (cst == QLatin1String("20") || cst == QLatin1String("51"))
        campos << valores(q, {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    else if (cst == QLatin1String("30"))
        campos << valores(q, {"CST", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"});
    else if (numero == 40 || numero == 41 || numero == 50)
        campos << valores(q, {"CST"});
    else if (cst == QLatin1String("60"))
        campos << valores(q, {"CST", "vBCST", "vICMSST"});
    else if (cst == QLatin1String("70") || cst == QLatin1String("90"))
        campos << valores(q, {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST",
                              "vICMSST"});
    else
        campos << valores(q, {"CST"});
    return linha(tag, campos);
}

// PIS and COFINS share their layout: the tag's line by the code read as a number, then, for
// code 99, the base and rate line. A code outside the known groups writes the code alone and
// ends its line.
QString linhasContribuicao(const TQuery* q, const QString& letra, const char* tagCol, const char* cstCol,
                           std::initializer_list<const char*> porValor, std::initializer_list<const char*> porQuantidade,
                           const char* valor, std::initializer_list<const char*> baseAliquota)
{
    const QString tag = letra + q->FieldByName(QString::fromLatin1(tagCol))->AsString();
    const QString cst = q->FieldByName(QString::fromLatin1(cstCol))->AsString();
    QStringList campos{cst};
    QString extra;
    switch (comoNumero(cst)) {
    case 1:
    case 2:
        campos << valores(q, porValor);
        break;
    case 3:
        campos << valores(q, porQuantidade);
        break;
    case 99:
        campos << valores(q, {valor});
        extra = linha(letra + QStringLiteral("07"), valores(q, baseAliquota));
        break;
    default:
        break;
    }
    return linha(tag, campos) + extra;
}

} // namespace

QString TF_NFe::registrosIdentificacao(const QString& tpnf, const QString& nNF)
{
    QString r;
    r += linha(QStringLiteral("A"), valores(Q_NF, {"versao", "id"}));
    QStringList b = valores(Q_NF, {"cUF", "cNF", "natOp", "indPag", "mod", "serie"});
    b << nNF;
    b << valores(Q_NF, {"dEmi", "dSaiEnt", "tpNF", "cMunFG", "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "procEmi", "verProc"});
    r += linha(QStringLiteral("B"), b);
    // The invoices this one refers to: by access key, or by their printed data when they have none.
    if (Q_NF_Referenciadas->Active()) {
        for (Q_NF_Referenciadas->First(); !Q_NF_Referenciadas->Eof(); Q_NF_Referenciadas->Next()) {
            const QString chave = Q_NF_Referenciadas->FieldByName(QStringLiteral("refNFe"))->AsString();
            if (!chave.trimmed().isEmpty())
                r += linha(QStringLiteral("B13"), {chave});
            else
                r += linha(QStringLiteral("B14"), valores(Q_NF_Referenciadas, {"cUF", "AAMM", "CNPJ", "mod", "serie", "nNF"}));
        }
        Q_NF_Referenciadas->Close();
    }
    r += linha(QStringLiteral("C"), valores(Q_NF, {"xNome", "xFant", "IE", "IEST", "IM", "CNAE"}));
    r += linha(QStringLiteral("C02"), valores(Q_NF, {"CNPJ"}));
    r += linha(QStringLiteral("C05"), valores(Q_NF, {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"}));
    r += linha(QStringLiteral("E"), valores(Q_NF, {"xNomedest", "IEdest", "ISUF"}));
    r += linha(QStringLiteral("E") + campo("TAG_E02_03"), valores(Q_NF, {"CNPJdest"}));
    r += linha(QStringLiteral("E05"), valores(Q_NF, {"xLgrdest", "nrodest", "xCpldest", "xBairrodest", "cMundest", "xMundest", "UFdest",
                                                     "CEPdest", "cPaisdest", "xPaisdest", "fonedest"}));
    if (tpnf == QLatin1String("F") && campo("CRIA_TAG_G") == QLatin1String("SIM"))
        r += registroEntrega();
    return r;
}

QString TF_NFe::registrosItens(const QString& tpnf)
{
    (void)tpnf;
    QString r;
    try {
        Q_NFItem->Close();
        Q_NFItem->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->AsInteger());
        Q_NFItem->Open();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral(" - Erro ao selecionar os dados do(s) item(ns) da nota: ") + QLatin1Char('\r')
                        + ui::ExceptionMessage(e));
    }
    int nItem = 0;
    for (Q_NFItem->First(); !Q_NFItem->Eof(); Q_NFItem->Next()) {
        ++nItem;
        const TQuery* q = Q_NFItem;
        r += linha(QStringLiteral("H"), QStringList{QString::number(nItem)} << valores(q, {"infAdProd"}));
        r += linha(QStringLiteral("I"), valores(q, {"cProd", "cEAN", "xProd", "NCM", "EX_TIPI", "genero", "CFOP", "uCom", "qCom", "vUnCom",
                                                    "vProd", "cEANtrib", "uTrib", "qTrib", "vUnTrib", "vFrete", "vSeg", "vDesc"}));
        r += linha(QStringLiteral("M"));
        r += linha(QStringLiteral("N"));
        r += linhaIcms(q);
        if (q->FieldByName(QStringLiteral("CRIA_TAG_O"))->AsString() == QLatin1String("SIM")) {
            r += linha(QStringLiteral("O"), valores(q, {"clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq"}));
            const QString tagO = QStringLiteral("O") + q->FieldByName(QStringLiteral("TAG_O07_O08"))->AsString();
            const int cstIpi = comoNumero(q->FieldByName(QStringLiteral("CST_IPI"))->AsString());
            if (cstIpi == 0 || cstIpi == 49 || cstIpi == 50 || cstIpi == 99) {
                r += linha(tagO, valores(q, {"CST_IPI", "vIPI"}));
                r += linha(QStringLiteral("O10"), valores(q, {"vBCIPI", "pIPI"}));
            } else {
                r += linha(tagO, valores(q, {"CST_IPI"}));
            }
        }
        r += linha(QStringLiteral("Q"));
        r += linhasContribuicao(q, QStringLiteral("Q"), "TAG_Q", "CST_PIS", {"vBC_PIS", "pPIS", "vPIS"}, {"qBCProd", "vAliqProd", "vPIS"},
                                "vPIS", {"vBC_PIS", "pPIS"});
        if (comoNumero(q->FieldByName(QStringLiteral("CST_PIS"))->AsString()) != 7) {
            r += linha(QStringLiteral("R"), valores(q, {"vPIS"}));
            r += linha(QStringLiteral("R02"), valores(q, {"vBC_PIS", "pPIS"}));
        }
        r += linha(QStringLiteral("S"));
        r += linhasContribuicao(q, QStringLiteral("S"), "TAG_S", "CST_CONFINS", {"vBC_COFINS", "pCOFINS", "vCOFINS"},
                                {"qBCProd_COFINS", "vAliqProd_COFINS", "vCOFINS"}, "vCOFINS", {"vBC_COFINS", "pCOFINS"});
    }
    Q_NFItem->Close();
    return r;
}

QString TF_NFe::registroEntrega()
{
    return linha(QStringLiteral("G"), valores(Q_NF, {"CNPJentr", "xLgrentr", "nroentr", "xCplentr", "xBairroentr", "cMunentr", "xMunentr",
                                                     "UFentr"}));
}

QString TF_NFe::registrosCobranca(const QString& nNF)
{
    try {
        Q_Titulo->Close();
        Q_Titulo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->AsInteger());
        Q_Titulo->ParamByName(QStringLiteral("NFAT"))->SetAsString(nNF);
        Q_Titulo->Open();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral(" - Erro ao selecionar as informações do(s) título(s): ") + QLatin1Char('\r')
                        + ui::ExceptionMessage(e));
    }
    QString r = linha(QStringLiteral("Y"));
    // The bill's totals come with every title; without titles the line keeps its fields empty.
    r += linha(QStringLiteral("Y02"), Q_Titulo->IsEmpty() ? QStringList{QString(), QString(), QString(), QString()}
                                                          : valores(Q_Titulo, {"NFAT", "VOrig", "VDesc", "VLiq"}));
    for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next())
        r += linha(QStringLiteral("Y07"), valores(Q_Titulo, {"NDup", "DVenc", "VDup"}));
    Q_Titulo->Close();
    return r;
}

QString TF_NFe::registrosFechamento(const QString& tpnf, const QString& textoAdicional, const QString& nNF)
{
    QString r;
    r += linha(QStringLiteral("W"));
    r += linha(QStringLiteral("W02"), valores(Q_NF, {"vBC_ICMS", "vICMS", "vBCST_ICMS", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vII",
                                                     "vIPI", "vPIS", "vCOFINS", "vOutro", "vNF"}));
    r += linha(QStringLiteral("X"), valores(Q_NF, {"modFrete"}));
    r += linha(QStringLiteral("X03"), valores(Q_NF, {"xNome_TRANS", "IE_TRANS", "xEnder_TRANS", "UF_TRANS", "xMun_TRANS"}));
    // The column holds the record's tag and its one field.
    r += campo("CPF_CNPJ_TRANS") + QLatin1Char('|') + kFimLinha;
    r += linha(QStringLiteral("X18"), valores(Q_NF, {"placa", "UF_placa", "RNTC"}));
    r += linha(QStringLiteral("X26"), valores(Q_NF, {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB"}));
    if (tpnf == QLatin1String("F"))
        r += linha(QStringLiteral("X33"), valores(Q_NF, {"nLacre"}));
    if (tpnf == QLatin1String("F") || tpnf == QLatin1String("A"))
        r += registrosCobranca(nNF);
    r += linha(QStringLiteral("Z"), QStringList{campo("infAdFisco"), campo("infCpl") + textoAdicional});
    return r;
}

QString TF_NFe::montaBloco(const QString& tpnf, const QString& nNF, const QString& textoAdicional)
{
    return registrosIdentificacao(tpnf, nNF) + registrosItens(tpnf) + registrosFechamento(tpnf, textoAdicional, nNF);
}

} // namespace korvel::edoc
