#pragma once
// CT-e 2.00 binding: typed access to a processed CT-e (cteProc) of layout 2.00, through which CT-e
// 3.00 and 4.00 documents are read as well (same root and namespace; what the later layouts renamed
// or added is reached through the generic node access). One table per element type, one line per
// member in the schema's element order (see platform/xml/xmlbinding.h).
#include "bindings/xml_signature.h"

// ---- document root, the CT-e and its information group ----
#define procCTe_v200_CteProc(X)        \
    X(Attr, versao)                    \
    X(Node, CTe, TCTe)                 \
    X(Node, protCTe, TProtCTe)
#define procCTe_v200_TCTe(X)           \
    X(Node, infCte, InfCte)            \
    X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)
#define procCTe_v200_InfCte(X)         \
    X(Attr, versao)                    \
    X(Attr, Id)                        \
    X(Node, ide, Ide)                  \
    X(Node, compl, Compl)              \
    X(Node, emit, Emit)                \
    X(Node, rem, Rem)                  \
    X(Node, exped, Exped)              \
    X(Node, receb, Receb)              \
    X(Node, dest, Dest)                \
    X(Node, vPrest, VPrest)            \
    X(Node, imp, Imp)                  \
    X(Node, infCTeNorm, InfCTeNorm)    \
    X(Node, infCteComp, InfCteComp)    \
    X(Node, infCteAnu, InfCteAnu)      \
    X(Node, autXML, AutXML)

// ---- identification and service taker ----
#define procCTe_v200_Ide(X)            \
    X(Text, cUF)                       \
    X(Text, cCT)                       \
    X(Text, CFOP)                      \
    X(Text, natOp)                     \
    X(Text, forPag)                    \
    X(Text, mod)                       \
    X(Text, serie)                     \
    X(Text, nCT)                       \
    X(Text, dhEmi)                     \
    X(Text, tpImp)                     \
    X(Text, tpEmis)                    \
    X(Text, cDV)                       \
    X(Text, tpAmb)                     \
    X(Text, tpCTe)                     \
    X(Text, procEmi)                   \
    X(Text, verProc)                   \
    X(Text, refCTE)                    \
    X(Text, cMunEnv)                   \
    X(Text, xMunEnv)                   \
    X(Text, UFEnv)                     \
    X(Text, modal)                     \
    X(Text, tpServ)                    \
    X(Text, cMunIni)                   \
    X(Text, xMunIni)                   \
    X(Text, UFIni)                     \
    X(Text, cMunFim)                   \
    X(Text, xMunFim)                   \
    X(Text, UFFim)                     \
    X(Text, retira)                    \
    X(Text, xDetRetira)                \
    X(Node, toma03, Toma03)            \
    X(Node, toma4, Toma4)              \
    X(Text, dhCont)                    \
    X(Text, xJust)
#define procCTe_v200_Toma03(X)         \
    X(Text, toma)
#define procCTe_v200_Toma4(X)          \
    X(Text, toma)                      \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, IE)                        \
    X(Text, xNome)                     \
    X(Text, xFant)                     \
    X(Text, fone)                      \
    X(Node, enderToma, TEndereco)      \
    X(Text, email)
#define procCTe_v200_TEndereco(X)      \
    X(Text, xLgr)                      \
    X(Text, nro)                       \
    X(Text, xCpl)                      \
    X(Text, xBairro)                   \
    X(Text, cMun)                      \
    X(Text, xMun)                      \
    X(Text, CEP)                       \
    X(Text, UF)                        \
    X(Text, cPais)                     \
    X(Text, xPais)

// ---- complement: route, delivery schedule, observations ----
#define procCTe_v200_Compl(X)          \
    X(Text, xCaracAd)                  \
    X(Text, xCaracSer)                 \
    X(Text, xEmi)                      \
    X(Node, fluxo, Fluxo)              \
    X(Node, Entrega, Entrega)          \
    X(Text, origCalc)                  \
    X(Text, destCalc)                  \
    X(Text, xObs)                      \
    X(Node, ObsCont, ObsCont)          \
    X(Node, ObsFisco, ObsFisco)
#define procCTe_v200_Fluxo(X)          \
    X(Text, xOrig)                     \
    X(List, pass, Pass, FPass)         \
    X(Text, xDest)                     \
    X(Text, xRota)
#define procCTe_v200_Pass(X)           \
    X(Text, xPass)
#define procCTe_v200_Entrega(X)        \
    X(Node, semData, SemData)          \
    X(Node, comData, ComData)          \
    X(Node, noPeriodo, NoPeriodo)      \
    X(Node, semHora, SemHora)          \
    X(Node, comHora, ComHora)          \
    X(Node, noInter, NoInter)
#define procCTe_v200_SemData(X)        \
    X(Text, tpPer)
#define procCTe_v200_ComData(X)        \
    X(Text, tpPer)                     \
    X(Text, dProg)
#define procCTe_v200_NoPeriodo(X)      \
    X(Text, tpPer)                     \
    X(Text, dIni)                      \
    X(Text, dFim)
#define procCTe_v200_SemHora(X)        \
    X(Text, tpHor)
#define procCTe_v200_ComHora(X)        \
    X(Text, tpHor)                     \
    X(Text, hProg)
#define procCTe_v200_NoInter(X)        \
    X(Text, tpHor)                     \
    X(Text, hIni)                      \
    X(Text, hFim)
#define procCTe_v200_ObsCont(X)        \
    X(Attr, xCampo)                    \
    X(Text, xTexto)
#define procCTe_v200_ObsFisco(X)       \
    X(Attr, xCampo)                    \
    X(Text, xTexto)

// ---- parties and their addresses ----
#define procCTe_v200_Emit(X)           \
    X(Text, CNPJ)                      \
    X(Text, IE)                        \
    X(Text, xNome)                     \
    X(Text, xFant)                     \
    X(Node, enderEmit, TEndeEmi)
#define procCTe_v200_TEndeEmi(X)       \
    X(Text, xLgr)                      \
    X(Text, nro)                       \
    X(Text, xCpl)                      \
    X(Text, xBairro)                   \
    X(Text, cMun)                      \
    X(Text, xMun)                      \
    X(Text, CEP)                       \
    X(Text, UF)                        \
    X(Text, fone)
#define procCTe_v200_Rem(X)            \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, IE)                        \
    X(Text, xNome)                     \
    X(Text, xFant)                     \
    X(Text, fone)                      \
    X(Node, enderReme, TEndereco)      \
    X(Text, email)                     \
    X(Node, locColeta, TEndReEnt)
#define procCTe_v200_TEndReEnt(X)      \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, xNome)                     \
    X(Text, xLgr)                      \
    X(Text, nro)                       \
    X(Text, xCpl)                      \
    X(Text, xBairro)                   \
    X(Text, cMun)                      \
    X(Text, xMun)                      \
    X(Text, UF)
#define procCTe_v200_Exped(X)          \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, IE)                        \
    X(Text, xNome)                     \
    X(Text, fone)                      \
    X(Node, enderExped, TEndereco)     \
    X(Text, email)
#define procCTe_v200_Receb(X)          \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, IE)                        \
    X(Text, xNome)                     \
    X(Text, fone)                      \
    X(Node, enderReceb, TEndereco)     \
    X(Text, email)
#define procCTe_v200_Dest(X)           \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, IE)                        \
    X(Text, xNome)                     \
    X(Text, fone)                      \
    X(Text, ISUF)                      \
    X(Node, enderDest, TEndereco)      \
    X(Text, email)                     \
    X(Node, locEnt, TEndReEnt)

// ---- service values ----
#define procCTe_v200_VPrest(X)         \
    X(Text, vTPrest)                   \
    X(Text, vRec)                      \
    X(List, Comp, Comp, FComp)
#define procCTe_v200_Comp(X)           \
    X(Text, xNome)                     \
    X(Text, vComp)

// ---- taxes: the seven ICMS situations ----
#define procCTe_v200_Imp(X)            \
    X(Node, ICMS, TImp)                \
    X(Text, vTotTrib)                  \
    X(Text, infAdFisco)
#define procCTe_v200_TImp(X)           \
    X(Node, ICMS00, ICMS00)            \
    X(Node, ICMS20, ICMS20)            \
    X(Node, ICMS45, ICMS45)            \
    X(Node, ICMS60, ICMS60)            \
    X(Node, ICMS90, ICMS90)            \
    X(Node, ICMSOutraUF, ICMSOutraUF)  \
    X(Node, ICMSSN, ICMSSN)
#define procCTe_v200_ICMS00(X)         \
    X(Text, CST)                       \
    X(Text, vBC)                       \
    X(Text, pICMS)                     \
    X(Text, vICMS)
#define procCTe_v200_ICMS20(X)         \
    X(Text, CST)                       \
    X(Text, pRedBC)                    \
    X(Text, vBC)                       \
    X(Text, pICMS)                     \
    X(Text, vICMS)
#define procCTe_v200_ICMS45(X)         \
    X(Text, CST)
#define procCTe_v200_ICMS60(X)         \
    X(Text, CST)                       \
    X(Text, vBCSTRet)                  \
    X(Text, vICMSSTRet)                \
    X(Text, pICMSSTRet)                \
    X(Text, vCred)
#define procCTe_v200_ICMS90(X)         \
    X(Text, CST)                       \
    X(Text, pRedBC)                    \
    X(Text, vBC)                       \
    X(Text, pICMS)                     \
    X(Text, vICMS)                     \
    X(Text, vCred)
#define procCTe_v200_ICMSOutraUF(X)    \
    X(Text, CST)                       \
    X(Text, pRedBCOutraUF)             \
    X(Text, vBCOutraUF)                \
    X(Text, pICMSOutraUF)              \
    X(Text, vICMSOutraUF)
#define procCTe_v200_ICMSSN(X)         \
    X(Text, indSN)

// ---- normal CT-e: cargo, documents, previous documents ----
#define procCTe_v200_InfCTeNorm(X)                 \
    X(Node, infCarga, InfCarga)                    \
    X(Node, infDoc, InfDoc)                        \
    X(Node, docAnt, DocAnt)                        \
    X(List, seg, Seg, FSeg)                        \
    X(Node, infModal, InfModal)                    \
    X(List, peri, Peri, FPeri)                     \
    X(List, veicNovos, VeicNovos, FVeicNovos)      \
    X(Node, cobr, Cobr)                            \
    X(Node, infCteSub, InfCteSub)
#define procCTe_v200_InfCarga(X)       \
    X(Text, vCarga)                    \
    X(Text, proPred)                   \
    X(Text, xOutCat)                   \
    X(List, infQ, InfQ, FInfQ)
#define procCTe_v200_InfQ(X)           \
    X(Text, cUnid)                     \
    X(Text, tpMed)                     \
    X(Text, qCarga)
#define procCTe_v200_InfDoc(X)                     \
    X(List, infNF, InfNF, FInfNF)                  \
    X(List, infNFe, InfNFe, FInfNFe)               \
    X(List, infOutros, InfOutros, FInfOutros)
#define procCTe_v200_InfNF(X)                                  \
    X(Text, nRoma)                                             \
    X(Text, nPed)                                              \
    X(Text, mod)                                               \
    X(Text, serie)                                             \
    X(Text, nDoc)                                              \
    X(Text, dEmi)                                              \
    X(Text, vBC)                                               \
    X(Text, vICMS)                                             \
    X(Text, vBCST)                                             \
    X(Text, vST)                                               \
    X(Text, vProd)                                             \
    X(Text, vNF)                                               \
    X(Text, nCFOP)                                             \
    X(Text, nPeso)                                             \
    X(Text, PIN)                                               \
    X(Text, dPrev)                                             \
    X(List, infUnidTransp, TUnidadeTransp, FInfUnidTransp)     \
    X(List, infUnidCarga, TUnidCarga, FInfUnidCarga)
#define procCTe_v200_InfNFe(X)                                 \
    X(Text, chave)                                             \
    X(Text, PIN)                                               \
    X(Text, dPrev)                                             \
    X(List, infUnidTransp, TUnidadeTransp, FInfUnidTransp)     \
    X(List, infUnidCarga, TUnidCarga, FInfUnidCarga)
#define procCTe_v200_InfOutros(X)                              \
    X(Text, tpDoc)                                             \
    X(Text, descOutros)                                        \
    X(Text, nDoc)                                              \
    X(Text, dEmi)                                              \
    X(Text, vDocFisc)                                          \
    X(Text, dPrev)                                             \
    X(List, infUnidTransp, TUnidadeTransp, FInfUnidTransp)     \
    X(List, infUnidCarga, TUnidCarga, FInfUnidCarga)
#define procCTe_v200_TUnidadeTransp(X)                         \
    X(Text, tpUnidTransp)                                      \
    X(Text, idUnidTransp)                                      \
    X(List, lacUnidTransp, LacUnidTransp, FLacUnidTransp)      \
    X(List, infUnidCarga, TUnidCarga, FInfUnidCarga)           \
    X(Text, qtdRat)
#define procCTe_v200_LacUnidTransp(X)  \
    X(Text, nLacre)
#define procCTe_v200_TUnidCarga(X)                             \
    X(Text, tpUnidCarga)                                       \
    X(Text, idUnidCarga)                                       \
    X(List, lacUnidCarga, LacUnidCarga, FLacUnidCarga)         \
    X(Text, qtdRat)
#define procCTe_v200_LacUnidCarga(X)   \
    X(Text, nLacre)
// docAnt is itself the collection of its emiDocAnt children: declared below, outside the tables.
#define procCTe_v200_EmiDocAnt(X)                  \
    X(Text, CNPJ)                                  \
    X(Text, CPF)                                   \
    X(Text, IE)                                    \
    X(Text, UF)                                    \
    X(Text, xNome)                                 \
    X(List, idDocAnt, IdDocAnt, FIdDocAnt)
#define procCTe_v200_IdDocAnt(X)                           \
    X(List, idDocAntPap, IdDocAntPap, FIdDocAntPap)        \
    X(List, idDocAntEle, IdDocAntEle, FIdDocAntEle)
#define procCTe_v200_IdDocAntPap(X)    \
    X(Text, tpDoc)                     \
    X(Text, serie)                     \
    X(Text, subser)                    \
    X(Text, nDoc)                      \
    X(Text, dEmi)
#define procCTe_v200_IdDocAntEle(X)    \
    X(Text, chave)

// ---- normal CT-e: insurance, modal, dangerous goods, vehicles, billing, substitution ----
#define procCTe_v200_Seg(X)            \
    X(Text, respSeg)                   \
    X(Text, xSeg)                      \
    X(Text, nApol)                     \
    X(Text, nAver)                     \
    X(Text, vCarga)
// The modal's own group inside infModal has no typed member.
#define procCTe_v200_InfModal(X)       \
    X(Attr, versaoModal)
#define procCTe_v200_Peri(X)           \
    X(Text, nONU)                      \
    X(Text, xNomeAE)                   \
    X(Text, xClaRisco)                 \
    X(Text, grEmb)                     \
    X(Text, qTotProd)                  \
    X(Text, qVolTipo)                  \
    X(Text, pontoFulgor)
#define procCTe_v200_VeicNovos(X)      \
    X(Text, chassi)                    \
    X(Text, cCor)                      \
    X(Text, xCor)                      \
    X(Text, cMod)                      \
    X(Text, vUnit)                     \
    X(Text, vFrete)
#define procCTe_v200_Cobr(X)           \
    X(Node, fat, Fat)                  \
    X(List, dup, Dup, FDup)
#define procCTe_v200_Fat(X)            \
    X(Text, nFat)                      \
    X(Text, vOrig)                     \
    X(Text, vDesc)                     \
    X(Text, vLiq)
#define procCTe_v200_Dup(X)            \
    X(Text, nDup)                      \
    X(Text, dVenc)                     \
    X(Text, vDup)
#define procCTe_v200_InfCteSub(X)              \
    X(Text, chCte)                             \
    X(Node, tomaICMS, TomaICMS)                \
    X(Node, tomaNaoICMS, TomaNaoICMS)
#define procCTe_v200_TomaICMS(X)       \
    X(Text, refNFe)                    \
    X(Node, refNF, RefNF)              \
    X(Text, refCte)
#define procCTe_v200_RefNF(X)          \
    X(Text, CNPJ)                      \
    X(Text, CPF)                       \
    X(Text, mod)                       \
    X(Text, serie)                     \
    X(Text, subserie)                  \
    X(Text, nro)                       \
    X(Text, valor)                     \
    X(Text, dEmi)
#define procCTe_v200_TomaNaoICMS(X)    \
    X(Text, refCteAnu)

// ---- complement, cancellation reference, authorised XML readers ----
#define procCTe_v200_InfCteComp(X)     \
    X(Text, chave)
#define procCTe_v200_InfCteAnu(X)      \
    X(Text, chCte)                     \
    X(Text, dEmi)
#define procCTe_v200_AutXML(X)         \
    X(Text, CNPJ)                      \
    X(Text, CPF)

// ---- authorization protocol ----
#define procCTe_v200_TProtCTe(X)       \
    X(Attr, versao)                    \
    X(Node, infProt, InfProt)          \
    X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)
#define procCTe_v200_InfProt(X)        \
    X(Attr, Id)                        \
    X(Text, tpAmb)                     \
    X(Text, verAplic)                  \
    X(Text, chCTe)                     \
    X(Text, dhRecbto)                  \
    X(Text, nProt)                     \
    X(Text, digVal)                    \
    X(Text, cStat)                     \
    X(Text, xMotivo)

// ---- the unit's types, in declaration order ----
#define procCTe_v200_NODES(T, U)                                                                   \
    T(U, CteProc) T(U, TCTe) T(U, InfCte)                                                          \
    T(U, Ide) T(U, Toma03) T(U, Toma4) T(U, TEndereco)                                             \
    T(U, Compl) T(U, Fluxo) T(U, Pass) T(U, Entrega) T(U, SemData) T(U, ComData) T(U, NoPeriodo)   \
    T(U, SemHora) T(U, ComHora) T(U, NoInter) T(U, ObsCont) T(U, ObsFisco)                         \
    T(U, Emit) T(U, TEndeEmi) T(U, Rem) T(U, TEndReEnt) T(U, Exped) T(U, Receb) T(U, Dest)         \
    T(U, VPrest) T(U, Comp)                                                                        \
    T(U, Imp) T(U, TImp) T(U, ICMS00) T(U, ICMS20) T(U, ICMS45) T(U, ICMS60) T(U, ICMS90)          \
    T(U, ICMSOutraUF) T(U, ICMSSN)                                                                 \
    T(U, InfCTeNorm) T(U, InfCarga) T(U, InfQ) T(U, InfDoc) T(U, InfNF) T(U, InfNFe)               \
    T(U, InfOutros) T(U, TUnidadeTransp) T(U, LacUnidTransp) T(U, TUnidCarga) T(U, LacUnidCarga)   \
    T(U, EmiDocAnt) T(U, IdDocAnt) T(U, IdDocAntPap) T(U, IdDocAntEle)                             \
    T(U, Seg) T(U, InfModal) T(U, Peri) T(U, VeicNovos) T(U, Cobr) T(U, Fat) T(U, Dup)             \
    T(U, InfCteSub) T(U, TomaICMS) T(U, RefNF) T(U, TomaNaoICMS)                                   \
    T(U, InfCteComp) T(U, InfCteAnu) T(U, AutXML)                                                  \
    T(U, TProtCTe) T(U, InfProt)
#define procCTe_v200_LISTS(T, U)                                                                   \
    T(U, Pass) T(U, Comp)                                                                          \
    T(U, InfQ) T(U, InfNF) T(U, InfNFe) T(U, InfOutros) T(U, TUnidadeTransp) T(U, LacUnidTransp)   \
    T(U, TUnidCarga) T(U, LacUnidCarga) T(U, IdDocAnt) T(U, IdDocAntPap) T(U, IdDocAntEle)         \
    T(U, Seg) T(U, Peri) T(U, VeicNovos) T(U, Dup)
#define procCTe_v200_TEXTLISTS(T, U)

namespace procCTe_v200 {

using ::korvel::IXMLDocument;
using ::korvel::IXMLNode;
using ::korvel::Ref;

KXML_FORWARD_NODE(procCTe_v200, DocAnt)

// Qt defines `emit` as an empty macro, which would swallow the issuer's member name while the tables
// expand; it is set aside around every expansion of this unit's tables.
#pragma push_macro("emit")
#undef emit
KXML_SIGNATURE_INTERFACES()
KXML_UNIT_INTERFACES(procCTe_v200)
#pragma pop_macro("emit")

// docAnt: the element is the collection of its emiDocAnt children (item read first, then Add, Insert).
class IXMLDocAnt : public virtual ::korvel::IXMLNodeCollection {
public:
    virtual Ref<IXMLEmiDocAnt> Get_emiDocAnt(int Index) = 0;
    virtual Ref<IXMLEmiDocAnt> Add() = 0;
    virtual Ref<IXMLEmiDocAnt> Insert(int Index) = 0;
    Ref<IXMLEmiDocAnt> operator[](int Index) { return Get_emiDocAnt(Index); }
};

// The CT-e schema namespace of the published standard (the same for layouts 2.00, 3.00 and 4.00).
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/cte";

// Binds the document's cteProc element and returns it; "Interface not supported" when the document
// element is not cteProc in the CT-e namespace.
Ref<IXMLCteProc> GetcteProc(const Ref<IXMLDocument>& Doc);

}  // namespace procCTe_v200
