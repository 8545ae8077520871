#pragma once
// Supplier documents as the tax authority hands them over: an NF-e 4.00 and a CT-e of layout 3.00
// or 4.00, written from the published layouts with access keys whose check digit is computed
// here (modulus 11 over the 43 digits, weights 2 to 9 from the right).
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace korvel::test::documentos {

inline int digitoChave(const QString& chave43)
{
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// uf (2), aamm (4), CNPJ (14), model (2), series, number, emission kind (1), code (8).
inline QString chaveAcesso(const QString& uf, const QString& aamm, const QString& cnpj, const QString& modelo, int serie,
                           int numero, int codigo)
{
    const QString base = uf + aamm + cnpj + modelo + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                         + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
                         + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0'));
    return base + QString::number(digitoChave(base));
}

// What a rate gives on a base written as the XML writes it ("2500.00"), to the cent, as an issuer
// writes the item's tax value.
inline QString valorAliquota(const QString& base, double aliquota)
{
    return QString::number(std::round(base.toDouble() * aliquota) / 100.0, 'f', 2);
}

struct ItemNFe {
    QString cProd, xProd, ncm, cfop, uCom, qCom, vUnCom, vProd;
};
struct DupNFe {
    QString nDup, dVenc, vDup;
};
struct VolNFe {
    QString qVol, esp, pesoL, pesoB;
};

struct NFe {
    QString cnpjEmitente = QStringLiteral("61590328000108");
    QString cpfEmitente;
    QString nomeEmitente = QStringLiteral("Embalagens Plásticas Minuano Ltda");
    QString cnpjDestinatario = QStringLiteral("47382916000117");
    QString cpfDestinatario;
    int numero = 9201;
    int serie = 1;
    QString dhEmi = QStringLiteral("2026-01-13T09:30:00-03:00");
    std::vector<ItemNFe> itens = {
        {"PLT-0450", "Filme stretch 500mm x 25mic", "39201099", "6101", "CX", "40.0000", "62.5000000000", "2500.00"},
        {"BND-1120", "Bandeja EPS 20x15 branca", "39211300", "6101", "MIL", "12.0000", "85.0000000000", "1020.00"},
        {"SAC-3040", "Saco vácuo 30x40 PA/PE", "39232190", "6101", "CX", "8.0000", "42.5000000000", "340.00"},
    };
    QString vProd = QStringLiteral("3860.00");
    QString vFrete = QStringLiteral("0.00"), vDesc = QStringLiteral("0.00"), vOutro = QStringLiteral("0.00");
    QString vIPI = QStringLiteral("0.00"), vST = QStringLiteral("0.00");
    QString vNF = QStringLiteral("3860.00");
    std::vector<VolNFe> volumes = {{"30", "CAIXA", "410.500", "432.000"}, {"2", "FARDO", "88.000", "90.250"}};
    QString placa = QStringLiteral("BRA2E19");
    QString ufTransportadora = QStringLiteral("PR");
    std::vector<DupNFe> duplicatas = {{"001", "2026-02-12", "1300.00"}, {"002", "2026-03-14", "1300.00"},
                                      {"003", "2026-04-13", "1260.00"}};
    // The tax group of the issuer (3 normal, 1 Simples Nacional) and, item by item, the content
    // of an item's <imposto> where it is not the default one (ICMS00, IPI not taxed, PIS and
    // COFINS by rate).
    QString crt = QStringLiteral("3");
    std::vector<QString> impostos{};

    QString chave() const
    {
        return chaveAcesso(QStringLiteral("43"), QStringLiteral("2601"), cnpjEmitente.isEmpty() ? cpfEmitente.rightJustified(14, '0') : cnpjEmitente,
                           QStringLiteral("55"), serie, numero, numero);
    }

    QString xml() const
    {
        const QString k = chave();
        QString s;
        s += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        s += QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe versao=\"4.00\" Id=\"NFe%1\">").arg(k);
        s += QStringLiteral("<ide><cUF>43</cUF><cNF>%1</cNF><natOp>Venda de mercadoria</natOp><mod>55</mod><serie>%2</serie><nNF>%3</nNF>"
                            "<dhEmi>%4</dhEmi><dhSaiEnt>%4</dhSaiEnt><tpNF>1</tpNF><idDest>2</idDest><cMunFG>4305108</cMunFG><tpImp>1</tpImp>"
                            "<tpEmis>1</tpEmis><cDV>%5</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres>"
                            "<procEmi>0</procEmi><verProc>ERP 5.2</verProc></ide>")
                 .arg(k.mid(35, 8)).arg(serie).arg(numero).arg(dhEmi, k.right(1));
        s += QStringLiteral("<emit>%1<xNome>%2</xNome><enderEmit><xLgr>Rua Sinimbu</xLgr><nro>1200</nro><xBairro>Centro</xBairro>"
                            "<cMun>4305108</cMun><xMun>Caxias do Sul</xMun><UF>RS</UF><CEP>95020000</CEP><cPais>1058</cPais>"
                            "<xPais>BRASIL</xPais></enderEmit><IE>0290481736</IE><CRT>%3</CRT></emit>")
                 .arg(cnpjEmitente.isEmpty() ? QStringLiteral("<CPF>%1</CPF>").arg(cpfEmitente) : QStringLiteral("<CNPJ>%1</CNPJ>").arg(cnpjEmitente),
                      nomeEmitente, crt);
        s += QStringLiteral("<dest>%1<xNome>Frigorífico Serra Dourada Ltda</xNome><enderDest><xLgr>Rodovia GO-060, Km 12</xLgr>"
                            "<nro>S/N</nro><xBairro>Zona Rural</xBairro><cMun>5221403</cMun><xMun>Trindade</xMun><UF>GO</UF>"
                            "<CEP>75380000</CEP></enderDest><indIEDest>1</indIEDest><IE>104563281</IE></dest>")
                 .arg(cnpjDestinatario.isEmpty() ? QStringLiteral("<CPF>%1</CPF>").arg(cpfDestinatario)
                                                 : QStringLiteral("<CNPJ>%1</CNPJ>").arg(cnpjDestinatario));
        int n = 1;
        for (const ItemNFe& i : itens) {
            const size_t indice = size_t(n - 1);
            const QString imposto = indice < impostos.size() && !impostos[indice].isEmpty()
                ? impostos[indice]
                : QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>12.00</pICMS>"
                                 "<vICMS>%2</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                                 "<PIS><PISAliq><CST>01</CST><vBC>%1</vBC><pPIS>1.65</pPIS><vPIS>%3</vPIS></PISAliq></PIS>"
                                 "<COFINS><COFINSAliq><CST>01</CST><vBC>%1</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>%4</vCOFINS>"
                                 "</COFINSAliq></COFINS>")
                      .arg(i.vProd, valorAliquota(i.vProd, 12), valorAliquota(i.vProd, 1.65), valorAliquota(i.vProd, 7.6));
            s += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN><xProd>%3</xProd><NCM>%4</NCM>"
                                "<CFOP>%5</CFOP><uCom>%6</uCom><qCom>%7</qCom><vUnCom>%8</vUnCom><vProd>%9</vProd>"
                                "<cEANTrib>SEM GTIN</cEANTrib><uTrib>%6</uTrib><qTrib>%7</qTrib><vUnTrib>%8</vUnTrib><indTot>1</indTot></prod>")
                     .arg(n++).arg(i.cProd, i.xProd, i.ncm, i.cfop, i.uCom, i.qCom, i.vUnCom, i.vProd);
            s += QStringLiteral("<imposto>") + imposto + QStringLiteral("</imposto></det>");
        }
        s += QStringLiteral("<total><ICMSTot><vBC>%1</vBC><vICMS>463.20</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
                            "<vBCST>0.00</vBCST><vST>%2</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>%1</vProd>"
                            "<vFrete>%3</vFrete><vSeg>0.00</vSeg><vDesc>%4</vDesc><vII>0.00</vII><vIPI>%5</vIPI><vIPIDevol>0.00</vIPIDevol>"
                            "<vPIS>63.69</vPIS><vCOFINS>293.36</vCOFINS><vOutro>%6</vOutro><vNF>%7</vNF></ICMSTot></total>")
                 .arg(vProd, vST, vFrete, vDesc, vIPI, vOutro, vNF);
        s += QStringLiteral("<transp><modFrete>0</modFrete><transporta><CNPJ>23947615000125</CNPJ><xNome>Transportadora Rodosul Ltda</xNome>"
                            "<IE>9051827364</IE><xEnder>Av. Colombo, 5000</xEnder><xMun>Maringá</xMun><UF>%1</UF></transporta>"
                            "<veicTransp><placa>%2</placa><UF>%1</UF></veicTransp>")
                 .arg(ufTransportadora, placa);
        for (const VolNFe& v : volumes)
            s += QStringLiteral("<vol><qVol>%1</qVol><esp>%2</esp><pesoL>%3</pesoL><pesoB>%4</pesoB></vol>").arg(v.qVol, v.esp, v.pesoL, v.pesoB);
        s += QStringLiteral("</transp>");
        if (!duplicatas.empty()) {
            s += QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vDesc>0.00</vDesc><vLiq>%2</vLiq></fat>").arg(numero).arg(vNF);
            for (const DupNFe& d : duplicatas) {
                s += QStringLiteral("<dup><nDup>%1</nDup>").arg(d.nDup);
                if (!d.dVenc.isEmpty())
                    s += QStringLiteral("<dVenc>%1</dVenc>").arg(d.dVenc);
                s += QStringLiteral("<vDup>%1</vDup></dup>").arg(d.vDup);
            }
            s += QStringLiteral("</cobr>");
        }
        s += QStringLiteral("<pag><detPag><indPag>1</indPag><tPag>15</tPag><vPag>%1</vPag></detPag></pag>").arg(vNF);
        s += QStringLiteral("<infAdic><infCpl>Pedido 4411/2026</infCpl></infAdic></infNFe></NFe>");
        s += QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>RS20260101</verAplic><chNFe>%1</chNFe>"
                            "<dhRecbto>2026-01-13T09:31:02-03:00</dhRecbto><nProt>143260000912011</nProt><digVal>qG3v1S0aUk8=</digVal>"
                            "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
                 .arg(k);
        return s;
    }
};

struct CTe {
    QString versao = QStringLiteral("3.00");
    QString cnpjEmitente = QStringLiteral("23947615000125");
    QString nomeEmitente = QStringLiteral("Transportadora Rodosul Ltda");
    int numero = 4711;
    QString dhEmi = QStringLiteral("2026-01-14T08:10:00-03:00");
    QString vTPrest = QStringLiteral("1875.40");
    QStringList componentes = {QStringLiteral("FRETE PESO|1650.40"), QStringLiteral("PEDAGIO|225.00")};
    QStringList nfes{};      // keys of the invoices carried (infDoc/infNFe)
    QString complementado{}; // a complement CT-e: the key of the CT-e it complements
    bool cobranca = true;    // the billing group: fat with vOrig and one dup
    bool duplicataDaFatura = true; // whether the fat is followed by its dup
    QString vOrig = QStringLiteral("1875.40");
    // A billing group of duplicates only (no fat), each "number|due date|value".
    QStringList duplicatas{};
    // The content of <imp> where it is not the default (ICMS00 at 12 %).
    QString imposto{};

    QString chave() const
    {
        return chaveAcesso(QStringLiteral("41"), QStringLiteral("2601"), cnpjEmitente, QStringLiteral("57"), 1, numero, numero);
    }

    QString xml() const
    {
        const QString k = chave();
        QString s;
        s += QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%1\"><CTe><infCte versao=\"%1\" Id=\"CTe%2\">")
                 .arg(versao, k);
        s += QStringLiteral("<ide><cUF>41</cUF><cCT>%1</cCT><CFOP>6352</CFOP><natOp>Prestação de serviço de transporte</natOp>"
                            "<mod>57</mod><serie>1</serie><nCT>%2</nCT><dhEmi>%3</dhEmi><tpImp>1</tpImp><tpEmis>1</tpEmis>"
                            "<cDV>%4</cDV><tpAmb>1</tpAmb><tpCTe>%5</tpCTe><procEmi>0</procEmi><verProc>TMS 3.1</verProc>"
                            "<cMunEnv>4115200</cMunEnv><xMunEnv>Maringá</xMunEnv><UFEnv>PR</UFEnv><modal>01</modal><tpServ>0</tpServ>"
                            "<cMunIni>4115200</cMunIni><xMunIni>Maringá</xMunIni><UFIni>PR</UFIni><cMunFim>5221403</cMunFim>"
                            "<xMunFim>Trindade</xMunFim><UFFim>GO</UFFim><retira>1</retira><indIEToma>1</indIEToma>"
                            "<toma3><toma>3</toma></toma3></ide>")
                 .arg(k.mid(35, 8))
                 .arg(numero)
                 .arg(dhEmi, k.right(1), complementado.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        s += QStringLiteral("<emit><CNPJ>%1</CNPJ><IE>9051827364</IE><xNome>%2</xNome><enderEmit><xLgr>Av. Colombo</xLgr><nro>5000</nro>"
                            "<xBairro>Zona 7</xBairro><cMun>4115200</cMun><xMun>Maringá</xMun><CEP>87020000</CEP><UF>PR</UF>"
                            "</enderEmit></emit>")
                 .arg(cnpjEmitente, nomeEmitente);
        s += QStringLiteral("<rem><CNPJ>61590328000108</CNPJ><IE>0290481736</IE><xNome>Embalagens Plásticas Minuano Ltda</xNome></rem>"
                            "<dest><CNPJ>47382916000117</CNPJ><IE>104563281</IE><xNome>Frigorífico Serra Dourada Ltda</xNome></dest>");
        s += QStringLiteral("<vPrest><vTPrest>%1</vTPrest><vRec>%1</vRec>").arg(vTPrest);
        for (const QString& c : componentes)
            s += QStringLiteral("<Comp><xNome>%1</xNome><vComp>%2</vComp></Comp>").arg(c.section('|', 0, 0), c.section('|', 1, 1));
        s += QStringLiteral("</vPrest><imp>")
             + (imposto.isEmpty() ? QStringLiteral("<ICMS><ICMS00><CST>00</CST><vBC>%1</vBC><pICMS>12.00</pICMS><vICMS>225.05</vICMS>"
                                                   "</ICMS00></ICMS>")
                                        .arg(vTPrest)
                                  : imposto)
             + QStringLiteral("</imp>");
        if (complementado.isEmpty()) {
            s += QStringLiteral("<infCTeNorm><infCarga><vCarga>3860.00</vCarga><proPred>EMBALAGENS</proPred><infQ><cUnid>01</cUnid>"
                                "<tpMed>PESO BRUTO</tpMed><qCarga>522.2500</qCarga></infQ></infCarga><infDoc>");
            for (const QString& n : nfes)
                s += QStringLiteral("<infNFe><chave>%1</chave></infNFe>").arg(n);
            s += QStringLiteral("</infDoc><infModal versaoModal=\"%1\"><rodo><RNTRC>00493810</RNTRC></rodo></infModal>").arg(versao);
            if (!duplicatas.isEmpty()) {
                s += QStringLiteral("<cobr>");
                for (const QString& d : duplicatas)
                    s += QStringLiteral("<dup><nDup>%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>")
                             .arg(d.section('|', 0, 0), d.section('|', 1, 1), d.section('|', 2, 2));
                s += QStringLiteral("</cobr>");
            } else if (cobranca) {
                s += QStringLiteral("<cobr><fat><nFat>%1</nFat>%2<vLiq>%3</vLiq></fat>")
                         .arg(numero)
                         .arg(vOrig.isEmpty() ? QString() : QStringLiteral("<vOrig>%1</vOrig>").arg(vOrig), vTPrest);
                if (duplicataDaFatura)
                    s += QStringLiteral("<dup><nDup>001</nDup><dVenc>2026-02-13</dVenc><vDup>%1</vDup></dup>").arg(vTPrest);
                s += QStringLiteral("</cobr>");
            }
            s += QStringLiteral("</infCTeNorm>");
        } else {
            s += QStringLiteral("<infCteComp><chCTe>%1</chCTe></infCteComp>").arg(complementado);
        }
        s += QStringLiteral("</infCte></CTe><protCTe versao=\"%1\"><infProt><tpAmb>1</tpAmb><verAplic>PR-v3</verAplic><chCTe>%2</chCTe>"
                            "<dhRecbto>2026-01-14T08:11:40-03:00</dhRecbto><nProt>141260000471101</nProt><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")
                 .arg(versao, k);
        return s;
    }
};

} // namespace korvel::test::documentos
