#pragma once
// Supplier documents of the older layouts the version-2 mapping form reads: an NF-e of layout
// 3.10 (Minuano's packaging) and a CT-e of layout 2.00 (Rodosul's freight), written from the
// published layouts, with access keys whose check digit is computed.
#include "documentos_xml.h"

namespace korvel::test::documentos {

struct ItemNFe310 {
    QString cProd, xProd, cfop, uCom, qCom, vUnCom, vProd;
    QString imposto;            // the item's <imposto> content
    QString extra = QString();  // further <prod> elements after vProd's group (vDesc, vOutro, xPed)
};

// ICMS 00 at 12 %, IPI not charged (53), PIS and COFINS by rate (01).
inline QString impostoPadrao310(const QString& base, const QString& icms)
{
    return QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>12.00</pICMS><vICMS>%2</vICMS>"
                          "</ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                          "<PIS><PISAliq><CST>01</CST><vBC>%1</vBC><pPIS>1.65</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"
                          "<COFINS><COFINSAliq><CST>01</CST><vBC>%1</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq></COFINS>")
        .arg(base, icms);
}

struct NFe310 {
    QString cnpjEmitente = QStringLiteral("61590328000108");
    int numero = 8310;
    QString dhEmi = QStringLiteral("2015-03-07T10:20:30-03:00");
    std::vector<ItemNFe310> itens = {
        {"PLT-0450", "Filme stretch 500mm x 25mic", "6101", "CX", "40.0000", "62.5000", "2500.00", impostoPadrao310("2500.00", "300.00")},
        {"EMB-AÇÚ-01", "Embalagem a vácuo 30x40 açougue", "6101", "PÇ", "8.0000", "42.5000", "340.00",
         impostoPadrao310("340.00", "40.80"), "<vDesc>10.00</vDesc><vOutro>2.50</vOutro>"},
        {"BND-9999", "Bandeja nunca comprada", "6101", "MIL", "12.0000", "85.0000", "1020.00", impostoPadrao310("1020.00", "122.40")},
    };
    QString vNF = QStringLiteral("3852.50");

    QString chave() const
    {
        return chaveAcesso(QStringLiteral("43"), QStringLiteral("1503"), cnpjEmitente, QStringLiteral("55"), 1, numero, numero);
    }

    QString xml() const
    {
        const QString k = chave();
        QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                   "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><NFe><infNFe versao=\"3.10\" Id=\"NFe%1\">")
                        .arg(k);
        s += QStringLiteral("<ide><cUF>43</cUF><cNF>%1</cNF><natOp>Venda</natOp><indPag>1</indPag><mod>55</mod><serie>1</serie><nNF>%2</nNF>"
                            "<dhEmi>%3</dhEmi><tpNF>1</tpNF><idDest>2</idDest><cMunFG>4305108</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis>"
                            "<cDV>%4</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>"
                            "<verProc>ERP 3.1</verProc></ide>")
                 .arg(k.mid(35, 8))
                 .arg(numero)
                 .arg(dhEmi, k.right(1));
        s += QStringLiteral("<emit><CNPJ>%1</CNPJ><xNome>Embalagens Plásticas Minuano Ltda</xNome><enderEmit><xLgr>Rua Sinimbu</xLgr>"
                            "<nro>1200</nro><xBairro>Centro</xBairro><cMun>4305108</cMun><xMun>Caxias do Sul</xMun><UF>RS</UF></enderEmit>"
                            "<IE>0290481736</IE><CRT>3</CRT></emit>")
                 .arg(cnpjEmitente);
        s += QStringLiteral("<dest><CNPJ>47382916000117</CNPJ><xNome>Frigorífico Serra Dourada Ltda</xNome><enderDest><xLgr>GO-060</xLgr>"
                            "<nro>S/N</nro><xBairro>Rural</xBairro><cMun>5221403</cMun><xMun>Trindade</xMun><UF>GO</UF></enderDest>"
                            "<indIEDest>1</indIEDest><IE>104563281</IE></dest>");
        int n = 1;
        for (const ItemNFe310& i : itens)
            s += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN></cEAN><xProd>%3</xProd><NCM>39201099</NCM><CFOP>%4</CFOP>"
                                "<uCom>%5</uCom><qCom>%6</qCom><vUnCom>%7</vUnCom><vProd>%8</vProd><cEANTrib></cEANTrib><uTrib>%5</uTrib>"
                                "<qTrib>%6</qTrib><vUnTrib>%7</vUnTrib>%9<indTot>1</indTot></prod><imposto>%10</imposto></det>")
                     .arg(n++)
                     .arg(i.cProd, i.xProd, i.cfop, i.uCom, i.qCom, i.vUnCom, i.vProd, i.extra, i.imposto);
        s += QStringLiteral("<total><ICMSTot><vBC>3860.00</vBC><vICMS>463.20</vICMS><vICMSDeson>0.00</vICMSDeson><vBCST>0.00</vBCST>"
                            "<vST>0.00</vST><vProd>3860.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>10.00</vDesc><vII>0.00</vII>"
                            "<vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>2.50</vOutro><vNF>%1</vNF></ICMSTot></total>")
                 .arg(vNF);
        s += QStringLiteral("<transp><modFrete>0</modFrete><transporta><xNome>Rodosul</xNome><UF>PR</UF></transporta>"
                            "<veicTransp><placa>BRA2E19</placa><UF>PR</UF></veicTransp>"
                            "<vol><qVol>30</qVol><esp>CAIXA</esp><pesoL>410.500</pesoL><pesoB>432.000</pesoB></vol>"
                            "<vol><qVol>2</qVol><esp>FARDO</esp><pesoL>88.000</pesoL><pesoB>90.250</pesoB></vol></transp>");
        s += QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vLiq>%2</vLiq></fat>"
                            "<dup><nDup>8310-0001</nDup><dVenc>2015-04-06</dVenc><vDup>1926.25</vDup></dup>"
                            "<dup><nDup>8310-0002</nDup><dVenc>2015-05-06</dVenc><vDup>1926.25</vDup></dup></cobr>")
                 .arg(numero)
                 .arg(vNF);
        s += QStringLiteral("<infAdic><infCpl>Pedido 4411</infCpl></infAdic></infNFe></NFe>"
                            "<protNFe versao=\"3.10\"><infProt><tpAmb>1</tpAmb><verAplic>RS20150301</verAplic><chNFe>%1</chNFe>"
                            "<dhRecbto>2015-03-07T10:21:02-03:00</dhRecbto><nProt>143150000831011</nProt><digVal>qG3v1S0aUk8=</digVal>"
                            "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
                 .arg(k);
        return s;
    }
};

struct CTe200 {
    QString versao = QStringLiteral("2.00");
    QString cnpjEmitente = QStringLiteral("23947615000125");
    int numero = 2200;
    QString dhEmi = QStringLiteral("2015-03-09T08:10:00");
    QString vTPrest = QStringLiteral("1875.40");
    QStringList componentes = {QStringLiteral("FRETE PESO|1450.40"), QStringLiteral("PEDÁGIO|225.00"), QStringLiteral("Taxa de coleta|200.00")};
    QString icms = QStringLiteral("<ICMS00><CST>00</CST><vBC>1875.40</vBC><pICMS>12.00</pICMS><vICMS>225.05</vICMS></ICMS00>");
    QStringList nfes = {};            // keys of the NF-e carried
    QStringList notas = {};           // "mod|serie|nDoc|dEmi|vNF" of paper invoices carried
    bool cobranca = true;             // fat (with vOrig) and two dup

    QString chave() const
    {
        return chaveAcesso(QStringLiteral("41"), QStringLiteral("1503"), cnpjEmitente, QStringLiteral("57"), 1, numero, numero);
    }

    QString xml() const
    {
        const QString k = chave();
        QString s = QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%1\"><CTe><infCte versao=\"%1\" Id=\"CTe%2\">")
                        .arg(versao, k);
        s += QStringLiteral("<ide><cUF>41</cUF><cCT>%1</cCT><CFOP>6352</CFOP><natOp>Prestação de serviço de transporte</natOp><forPag>1</forPag>"
                            "<mod>57</mod><serie>1</serie><nCT>%2</nCT><dhEmi>%3</dhEmi><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%4</cDV>"
                            "<tpAmb>1</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi><verProc>TMS 2.0</verProc><cMunEnv>4115200</cMunEnv>"
                            "<xMunEnv>Maringá</xMunEnv><UFEnv>PR</UFEnv><modal>01</modal><tpServ>0</tpServ><cMunIni>4115200</cMunIni>"
                            "<xMunIni>Maringá</xMunIni><UFIni>PR</UFIni><cMunFim>5221403</cMunFim><xMunFim>Trindade</xMunFim><UFFim>GO</UFFim>"
                            "<retira>1</retira><toma03><toma>3</toma></toma03></ide>")
                 .arg(k.mid(35, 8))
                 .arg(numero)
                 .arg(dhEmi, k.right(1));
        s += QStringLiteral("<emit><CNPJ>%1</CNPJ><IE>9051827364</IE><xNome>Transportadora Rodosul Ltda</xNome><enderEmit><xLgr>Av. Colombo</xLgr>"
                            "<nro>5000</nro><xBairro>Zona 7</xBairro><cMun>4115200</cMun><xMun>Maringá</xMun><UF>PR</UF></enderEmit></emit>")
                 .arg(cnpjEmitente);
        s += QStringLiteral("<rem><CNPJ>61590328000108</CNPJ><IE>0290481736</IE><xNome>Embalagens Plásticas Minuano Ltda</xNome></rem>"
                            "<dest><CNPJ>47382916000117</CNPJ><IE>104563281</IE><xNome>Frigorífico Serra Dourada Ltda</xNome></dest>");
        s += QStringLiteral("<vPrest><vTPrest>%1</vTPrest><vRec>%1</vRec>").arg(vTPrest);
        for (const QString& c : componentes)
            s += QStringLiteral("<Comp><xNome>%1</xNome><vComp>%2</vComp></Comp>").arg(c.section('|', 0, 0), c.section('|', 1, 1));
        s += QStringLiteral("</vPrest><imp><ICMS>%1</ICMS></imp>").arg(icms);
        s += QStringLiteral("<infCTeNorm><infCarga><vCarga>3860.00</vCarga><proPred>EMBALAGENS</proPred><infQ><cUnid>01</cUnid>"
                            "<tpMed>PESO BRUTO</tpMed><qCarga>522.2500</qCarga></infQ></infCarga><infDoc>");
        for (const QString& n : notas)
            s += QStringLiteral("<infNF><mod>%1</mod><serie>%2</serie><nDoc>%3</nDoc><dEmi>%4</dEmi><vBC>0.00</vBC><vICMS>0.00</vICMS>"
                                "<vBCST>0.00</vBCST><vST>0.00</vST><vProd>%5</vProd><vNF>%5</vNF><nCFOP>5101</nCFOP></infNF>")
                     .arg(n.section('|', 0, 0), n.section('|', 1, 1), n.section('|', 2, 2), n.section('|', 3, 3), n.section('|', 4, 4));
        for (const QString& n : nfes)
            s += QStringLiteral("<infNFe><chave>%1</chave></infNFe>").arg(n);
        s += QStringLiteral("</infDoc><infModal versaoModal=\"2.00\"><rodo><RNTRC>00493810</RNTRC><dPrev>2015-03-11</dPrev><lota>0</lota>"
                            "</rodo></infModal>");
        if (cobranca)
            s += QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vLiq>%2</vLiq></fat><dup><nDup>001</nDup>"
                                "<dVenc>2015-04-08</dVenc><vDup>937.70</vDup></dup><dup><nDup>002</nDup><dVenc>2015-05-08</dVenc>"
                                "<vDup>937.70</vDup></dup></cobr>")
                     .arg(numero)
                     .arg(vTPrest);
        s += QStringLiteral("</infCTeNorm></infCte></CTe><protCTe versao=\"%1\"><infProt><tpAmb>1</tpAmb><verAplic>PR-v2</verAplic>"
                            "<chCTe>%2</chCTe><dhRecbto>2015-03-09T08:11:40</dhRecbto><nProt>141150000220001</nProt><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")
                 .arg(versao, k);
        return s;
    }
};

} // namespace korvel::test::documentos
