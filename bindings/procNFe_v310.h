/*
 * Describes the elements of a processed invoice as macro tables whose rows give a kind, a member
 * and, for nested elements, a type. procNFe_v310_NODES, _LISTS and _TEXTLISTS gather the types;
 * KXML_UNIT_INTERFACES turns them into interfaces here and the .cpp expands the same tables into
 * classes, so one edit to a row changes both sides. Callers start at GetnfeProc and walk down
 * through NFe and infNFe to items, totals and transport, or through protNFe to the authorization
 * result. Macros ignore namespaces, so the procNFe_v310_ prefix is what keeps these tables apart
 * from another unit's.
 */
#pragma once
// NF-e 3.10 binding: typed access to a processed NF-e (nfeProc) of layout 3.10. One table per element
// type, one line per member in the schema's element order (see platform/xml/xmlbinding.h).
#include "bindings/xml_signature.h"

// ---- document root and invoice envelope ----
#define procNFe_v310_TNfeProc(X) \
    X(Attr, versao)              \
    X(Node, NFe, TNFe)           \
    X(Node, protNFe, TProtNFe)
// The arguments depend on the kind: Attr and Text take a name, Node adds a type, List and TextList
// add a type and one more name, and NodeNS adds a type and a namespace. Signature needs NodeNS
// because it lies outside the NF-e namespace. Its type comes from KXML_SIGNATURE_INTERFACES, which
// is why procNFe_v310_NODES does not list it.
#define procNFe_v310_TNFe(X)                                 \
    X(Node, infNFe, InfNFe)                                  \
    X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)
// The member emit is spelled like Qt's emit macro, which expands to nothing, so this table may
// only be expanded where that macro is undefined. Tag and type are separate arguments, which lets
// retirada and entrega share TLocal. The signature's Reference URI points at Id with a leading #,
// so changing Id after signing breaks the signature.
#define procNFe_v310_InfNFe(X) \
    X(Attr, versao)            \
    X(Attr, Id)                \
    X(Node, ide, Ide)          \
    X(Node, emit, Emit)        \
    X(Node, avulsa, Avulsa)    \
    X(Node, dest, Dest)        \
    X(Node, retirada, TLocal)  \
    X(Node, entrega, TLocal)   \
    X(Node, autXML, AutXML)    \
    X(List, det, Det, FDet)    \
    X(Node, total, Total)      \
    X(Node, transp, Transp)    \
    X(Node, cobr, Cobr)        \
    X(Node, pag, Pag)          \
    X(Node, infAdic, InfAdic)  \
    X(Node, exporta, Exporta)  \
    X(Node, compra, Compra)    \
    X(Node, cana, Cana)

// ---- identification and referenced documents ----
#define procNFe_v310_Ide(X)       \
    X(Text, cUF)                  \
    X(Text, cNF)                  \
    X(Text, natOp)                \
    X(Text, indPag)               \
    X(Text, mod)                  \
    X(Text, serie)                \
    X(Text, nNF)                  \
    X(Text, dhEmi)                \
    X(Text, dhSaiEnt)             \
    X(Text, tpNF)                 \
    X(Text, idDest)               \
    X(Text, cMunFG)               \
    X(Text, tpImp)                \
    X(Text, tpEmis)               \
    X(Text, cDV)                  \
    X(Text, tpAmb)                \
    X(Text, finNFe)               \
    X(Text, indFinal)             \
    X(Text, indPres)              \
    X(Text, procEmi)              \
    X(Text, verProc)              \
    X(Text, dhCont)               \
    X(Text, xJust)                \
    X(List, NFref, NFref, FNFref)
// The schema allows one of these five members per NFref, but the rows do not express that choice:
// a reader has to test which one is filled, and a writer must fill just one. refNFe and refCTe
// hold an access key as text, while the other three are groups.
#define procNFe_v310_NFref(X) \
    X(Text, refNFe)           \
    X(Node, refNF, RefNF)     \
    X(Node, refNFP, RefNFP)   \
    X(Text, refCTe)           \
    X(Node, refECF, RefECF)
#define procNFe_v310_RefNF(X) \
    X(Text, cUF)              \
    X(Text, AAMM)             \
    X(Text, CNPJ)             \
    X(Text, mod)              \
    X(Text, serie)            \
    X(Text, nNF)
#define procNFe_v310_RefNFP(X) \
    X(Text, cUF)               \
    X(Text, AAMM)              \
    X(Text, CNPJ)              \
    X(Text, CPF)               \
    X(Text, IE)                \
    X(Text, mod)               \
    X(Text, serie)             \
    X(Text, nNF)
#define procNFe_v310_RefECF(X) \
    X(Text, mod)               \
    X(Text, nECF)              \
    X(Text, nCOO)

// ---- emitter, recipient, places and authorized downloaders ----
#define procNFe_v310_Emit(X)      \
    X(Text, CNPJ)                 \
    X(Text, CPF)                  \
    X(Text, xNome)                \
    X(Text, xFant)                \
    X(Node, enderEmit, TEnderEmi) \
    X(Text, IE)                   \
    X(Text, IEST)                 \
    X(Text, IM)                   \
    X(Text, CNAE)                 \
    X(Text, CRT)
// Also serves as the body of TEndereco, so a row added or moved here changes the recipient's
// address as well as the emitter's.
#define procNFe_v310_TEnderEmi(X) \
    X(Text, xLgr)                 \
    X(Text, nro)                  \
    X(Text, xCpl)                 \
    X(Text, xBairro)              \
    X(Text, cMun)                 \
    X(Text, xMun)                 \
    X(Text, UF)                   \
    X(Text, CEP)                  \
    X(Text, cPais)                \
    X(Text, xPais)                \
    X(Text, fone)
// Dates and amounts such as dEmi and vDAR are Text rows like the rest. The tables have no numeric
// or date kind, so parsing and formatting stay with the caller.
#define procNFe_v310_Avulsa(X) \
    X(Text, CNPJ)              \
    X(Text, xOrgao)            \
    X(Text, matr)              \
    X(Text, xAgente)           \
    X(Text, fone)              \
    X(Text, UF)                \
    X(Text, nDAR)              \
    X(Text, dEmi)              \
    X(Text, vDAR)              \
    X(Text, repEmi)            \
    X(Text, dPag)
// CNPJ, CPF and idEstrangeiro are alternatives in the schema. Code that reads only CNPJ finds no
// number for a person or a foreign buyer.
#define procNFe_v310_Dest(X)      \
    X(Text, CNPJ)                 \
    X(Text, CPF)                  \
    X(Text, idEstrangeiro)        \
    X(Text, xNome)                \
    X(Node, enderDest, TEndereco) \
    X(Text, indIEDest)            \
    X(Text, IE)                   \
    X(Text, ISUF)                 \
    X(Text, IM)                   \
    X(Text, email)
// Forwards X to the TEnderEmi table, which gives both types the same eleven members in the same
// order. TEndereco still has its own entry in procNFe_v310_NODES, so the two remain distinct
// types. If the layouts ever differ, this needs a table of its own.
#define procNFe_v310_TEndereco(X) procNFe_v310_TEnderEmi(X)
// Has the first seven address fields of TEnderEmi, xLgr to UF, but not CEP, cPais, xPais or fone,
// and keeps the identity numbers in the same element. Code written for an address type cannot take
// a TLocal unchanged.
#define procNFe_v310_TLocal(X) \
    X(Text, CNPJ)              \
    X(Text, CPF)               \
    X(Text, xLgr)              \
    X(Text, nro)               \
    X(Text, xCpl)              \
    X(Text, xBairro)           \
    X(Text, cMun)              \
    X(Text, xMun)              \
    X(Text, UF)
#define procNFe_v310_AutXML(X) \
    X(Text, CNPJ)              \
    X(Text, CPF)

// ---- items and product data ----
#define procNFe_v310_Det(X)             \
    X(Attr, nItem)                      \
    X(Node, prod, Prod)                 \
    X(Node, imposto, Imposto)           \
    X(Node, impostoDevol, ImpostoDevol) \
    X(Text, infAdProd)
// NVE repeats as plain text elements and so uses TextList with the collection type NVEList;
// detExport, med and arma repeat as groups and use List. A new field goes where the schema puts
// it, not at the end. Each row but the last must end in a backslash, and a // comment inside the
// table would swallow the rows after it, because lines are joined before comments are removed.
#define procNFe_v310_Prod(X)                  \
    X(Text, cProd)                            \
    X(Text, cEAN)                             \
    X(Text, xProd)                            \
    X(Text, NCM)                              \
    X(TextList, NVE, NVEList, FNVE)           \
    X(Text, EXTIPI)                           \
    X(Text, CFOP)                             \
    X(Text, uCom)                             \
    X(Text, qCom)                             \
    X(Text, vUnCom)                           \
    X(Text, vProd)                            \
    X(Text, cEANTrib)                         \
    X(Text, uTrib)                            \
    X(Text, qTrib)                            \
    X(Text, vUnTrib)                          \
    X(Text, vFrete)                           \
    X(Text, vSeg)                             \
    X(Text, vDesc)                            \
    X(Text, vOutro)                           \
    X(Text, indTot)                           \
    X(Node, DI, DI)                           \
    X(List, detExport, DetExport, FDetExport) \
    X(Text, xPed)                             \
    X(Text, nItemPed)                         \
    X(Text, nFCI)                             \
    X(Node, veicProd, VeicProd)               \
    X(List, med, Med, FMed)                   \
    X(List, arma, Arma, FArma)                \
    X(Node, comb, Comb)                       \
    X(Text, nRECOPI)
#define procNFe_v310_DI(X) \
    X(Text, nDI)           \
    X(Text, dDI)           \
    X(Text, xLocDesemb)    \
    X(Text, UFDesemb)      \
    X(Text, dDesemb)       \
    X(Text, tpViaTransp)   \
    X(Text, vAFRMM)        \
    X(Text, tpIntermedio)  \
    X(Text, CNPJ)          \
    X(Text, UFTerceiro)    \
    X(Text, cExportador)   \
    X(Node, adi, Adi)
#define procNFe_v310_Adi(X) \
    X(Text, nAdicao)        \
    X(Text, nSeqAdic)       \
    X(Text, cFabricante)    \
    X(Text, vDescDI)        \
    X(Text, nDraw)
// From a product, chNFe is three steps away: the index into detExport, then exportInd, then chNFe.
#define procNFe_v310_DetExport(X) \
    X(Text, nDraw)                \
    X(Node, exportInd, ExportInd)
#define procNFe_v310_ExportInd(X) \
    X(Text, nRE)                  \
    X(Text, chNFe)                \
    X(Text, qExport)
#define procNFe_v310_VeicProd(X) \
    X(Text, tpOp)                \
    X(Text, chassi)              \
    X(Text, cCor)                \
    X(Text, xCor)                \
    X(Text, pot)                 \
    X(Text, cilin)               \
    X(Text, pesoL)               \
    X(Text, pesoB)               \
    X(Text, nSerie)              \
    X(Text, tpComb)              \
    X(Text, nMotor)              \
    X(Text, CMT)                 \
    X(Text, dist)                \
    X(Text, anoMod)              \
    X(Text, anoFab)              \
    X(Text, tpPint)              \
    X(Text, tpVeic)              \
    X(Text, espVeic)             \
    X(Text, VIN)                 \
    X(Text, condVeic)            \
    X(Text, cMod)                \
    X(Text, cCorDENATRAN)        \
    X(Text, lota)                \
    X(Text, tpRest)
#define procNFe_v310_Med(X) \
    X(Text, nLote)          \
    X(Text, qLote)          \
    X(Text, dFab)           \
    X(Text, dVal)           \
    X(Text, vPMC)
#define procNFe_v310_Arma(X) \
    X(Text, tpArma)          \
    X(Text, nSerie)          \
    X(Text, nCano)           \
    X(Text, descr)
#define procNFe_v310_Comb(X) \
    X(Text, cProdANP)        \
    X(Text, pMixGN)          \
    X(Text, CODIF)           \
    X(Text, qTemp)           \
    X(Text, UFCons)          \
    X(Node, CIDE, CIDE)
// Holds the quantity, the amount per unit and the result as three independent texts. With qBCProd
// 100 and vAliqProd 0.10 the caller has to write vCIDE as 10.00; no row ties them together.
#define procNFe_v310_CIDE(X) \
    X(Text, qBCProd)         \
    X(Text, vAliqProd)       \
    X(Text, vCIDE)

// ---- item taxes: imposto and ICMS groups ----
#define procNFe_v310_Imposto(X) \
    X(Text, vTotTrib)           \
    X(Node, ICMS, ICMS)         \
    X(Node, IPI, TIpi)          \
    X(Node, II, II)             \
    X(Node, ISSQN, ISSQN)       \
    X(Node, PIS, PIS)           \
    X(Node, PISST, PISST)       \
    X(Node, COFINS, COFINS)     \
    X(Node, COFINSST, COFINSST)
// The schema allows one child out of these seventeen, and the table does not enforce it, so
// replacing a group means removing the old one as well. The eleven groups up to ICMSST carry CST
// and the six ICMSSN groups carry CSOSN, so shared code has to know which of the two to read; orig
// is present in all seventeen.
#define procNFe_v310_ICMS(X)      \
    X(Node, ICMS00, ICMS00)       \
    X(Node, ICMS10, ICMS10)       \
    X(Node, ICMS20, ICMS20)       \
    X(Node, ICMS30, ICMS30)       \
    X(Node, ICMS40, ICMS40)       \
    X(Node, ICMS51, ICMS51)       \
    X(Node, ICMS60, ICMS60)       \
    X(Node, ICMS70, ICMS70)       \
    X(Node, ICMS90, ICMS90)       \
    X(Node, ICMSPart, ICMSPart)   \
    X(Node, ICMSST, ICMSST)       \
    X(Node, ICMSSN101, ICMSSN101) \
    X(Node, ICMSSN102, ICMSSN102) \
    X(Node, ICMSSN201, ICMSSN201) \
    X(Node, ICMSSN202, ICMSSN202) \
    X(Node, ICMSSN500, ICMSSN500) \
    X(Node, ICMSSN900, ICMSSN900)
// The plain case: vBC 1000.00 at pICMS 18.00 gives vICMS 180.00. The three are separate texts, so
// changing one leaves the others as they were.
#define procNFe_v310_ICMS00(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)
#define procNFe_v310_ICMS10(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)             \
    X(Text, modBCST)           \
    X(Text, pMVAST)            \
    X(Text, pRedBCST)          \
    X(Text, vBCST)             \
    X(Text, pICMSST)           \
    X(Text, vICMSST)
// pRedBC stands before vBC here, as in ICMS51 and ICMS70, whereas ICMS90, ICMSPart and ICMSSN900
// have vBC first, so rows cannot be copied between these tables without checking the order. vBC is
// already the reduced base: 1000.00 with pRedBC 10.00 gives vBC 900.00.
#define procNFe_v310_ICMS20(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, pRedBC)            \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)             \
    X(Text, vICMSDeson)        \
    X(Text, motDesICMS)
#define procNFe_v310_ICMS30(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBCST)           \
    X(Text, pMVAST)            \
    X(Text, pRedBCST)          \
    X(Text, vBCST)             \
    X(Text, pICMSST)           \
    X(Text, vICMSST)           \
    X(Text, vICMSDeson)        \
    X(Text, motDesICMS)
// One tag serves CST 40, 41 and 50, so read CST instead of deriving it from the tag name. No base
// or rate is present.
#define procNFe_v310_ICMS40(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, vICMSDeson)        \
    X(Text, motDesICMS)
// vICMSOp, pDif and vICMSDif occur in this group alone, and vICMS is what remains after the
// deferral: vICMSOp 180.00 with pDif 50.00 gives vICMSDif 90.00 and vICMS 90.00.
#define procNFe_v310_ICMS51(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, pRedBC)            \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMSOp)           \
    X(Text, pDif)              \
    X(Text, vICMSDif)          \
    X(Text, vICMS)
#define procNFe_v310_ICMS60(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, vBCSTRet)          \
    X(Text, vICMSSTRet)
#define procNFe_v310_ICMS70(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, pRedBC)            \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)             \
    X(Text, modBCST)           \
    X(Text, pMVAST)            \
    X(Text, pRedBCST)          \
    X(Text, vBCST)             \
    X(Text, pICMSST)           \
    X(Text, vICMSST)           \
    X(Text, vICMSDeson)        \
    X(Text, motDesICMS)
// Has the same fifteen members as ICMS70, but with vBC ahead of pRedBC. Forwarding one table to
// the other, as TEndereco does with TEnderEmi, would put those two elements in the wrong order.
#define procNFe_v310_ICMS90(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, vBC)               \
    X(Text, pRedBC)            \
    X(Text, pICMS)             \
    X(Text, vICMS)             \
    X(Text, modBCST)           \
    X(Text, pMVAST)            \
    X(Text, pRedBCST)          \
    X(Text, vBCST)             \
    X(Text, pICMSST)           \
    X(Text, vICMSST)           \
    X(Text, vICMSDeson)        \
    X(Text, motDesICMS)
// Matches ICMS90 for thirteen rows, then ends in pBCOp and UFST instead of vICMSDeson and
// motDesICMS. The tag contains no code, so CST has to be read to learn it.
#define procNFe_v310_ICMSPart(X) \
    X(Text, orig)                \
    X(Text, CST)                 \
    X(Text, modBC)               \
    X(Text, vBC)                 \
    X(Text, pRedBC)              \
    X(Text, pICMS)               \
    X(Text, vICMS)               \
    X(Text, modBCST)             \
    X(Text, pMVAST)              \
    X(Text, pRedBCST)            \
    X(Text, vBCST)               \
    X(Text, pICMSST)             \
    X(Text, vICMSST)             \
    X(Text, pBCOp)               \
    X(Text, UFST)
#define procNFe_v310_ICMSST(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, vBCSTRet)          \
    X(Text, vICMSSTRet)        \
    X(Text, vBCSTDest)         \
    X(Text, vICMSSTDest)
#define procNFe_v310_ICMSSN101(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, pCredSN)              \
    X(Text, vCredICMSSN)
// Covers CSOSN 102, 103, 300 and 400 with the same two rows, so the digits in the tag are not
// always the code.
#define procNFe_v310_ICMSSN102(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)
#define procNFe_v310_ICMSSN201(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, modBCST)              \
    X(Text, pMVAST)               \
    X(Text, pRedBCST)             \
    X(Text, vBCST)                \
    X(Text, pICMSST)              \
    X(Text, vICMSST)              \
    X(Text, pCredSN)              \
    X(Text, vCredICMSSN)
// Shared by CSOSN 202 and 203. It lacks the closing pair pCredSN and vCredICMSSN, which exists in
// ICMSSN101, ICMSSN201 and ICMSSN900 only.
#define procNFe_v310_ICMSSN202(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, modBCST)              \
    X(Text, pMVAST)               \
    X(Text, pRedBCST)             \
    X(Text, vBCST)                \
    X(Text, pICMSST)              \
    X(Text, vICMSST)
#define procNFe_v310_ICMSSN500(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, vBCSTRet)             \
    X(Text, vICMSSTRet)
#define procNFe_v310_ICMSSN900(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, modBC)                \
    X(Text, vBC)                  \
    X(Text, pRedBC)               \
    X(Text, pICMS)                \
    X(Text, vICMS)                \
    X(Text, modBCST)              \
    X(Text, pMVAST)               \
    X(Text, pRedBCST)             \
    X(Text, vBCST)                \
    X(Text, pICMSST)              \
    X(Text, vICMSST)              \
    X(Text, pCredSN)              \
    X(Text, vCredICMSSN)

// ---- item taxes: IPI, II, ISSQN, PIS, COFINS and returned IPI ----
#define procNFe_v310_TIpi(X)  \
    X(Text, clEnq)            \
    X(Text, CNPJProd)         \
    X(Text, cSelo)            \
    X(Text, qSelo)            \
    X(Text, cEnq)             \
    X(Node, IPITrib, IPITrib) \
    X(Node, IPINT, IPINT)
// Holds two ways of calculating, of which the schema takes one. vBC 200.00 at pIPI 5.00 gives vIPI
// 10.00; qUnid 20 at vUnid 0.50 gives the same 10.00.
#define procNFe_v310_IPITrib(X) \
    X(Text, CST)                \
    X(Text, vBC)                \
    X(Text, pIPI)               \
    X(Text, qUnid)              \
    X(Text, vUnid)              \
    X(Text, vIPI)
#define procNFe_v310_IPINT(X) \
    X(Text, CST)
#define procNFe_v310_II(X) \
    X(Text, vBC)           \
    X(Text, vDespAdu)      \
    X(Text, vII)           \
    X(Text, vIOF)
#define procNFe_v310_ISSQN(X) \
    X(Text, vBC)              \
    X(Text, vAliq)            \
    X(Text, vISSQN)           \
    X(Text, cMunFG)           \
    X(Text, cListServ)        \
    X(Text, vDeducao)         \
    X(Text, vOutro)           \
    X(Text, vDescIncond)      \
    X(Text, vDescCond)        \
    X(Text, vISSRet)          \
    X(Text, indISS)           \
    X(Text, cServico)         \
    X(Text, cMun)             \
    X(Text, cPais)            \
    X(Text, nProcesso)        \
    X(Text, indIncentivo)
// The schema takes one of the four groups. CST is a child of the group and not of PIS itself, so
// the group has to be found before the code can be read.
#define procNFe_v310_PIS(X)   \
    X(Node, PISAliq, PISAliq) \
    X(Node, PISQtde, PISQtde) \
    X(Node, PISNT, PISNT)     \
    X(Node, PISOutr, PISOutr)
#define procNFe_v310_PISAliq(X) \
    X(Text, CST)                \
    X(Text, vBC)                \
    X(Text, pPIS)               \
    X(Text, vPIS)
// Uses an amount per unit instead of a percentage: qBCProd 300 at vAliqProd 0.05 gives vPIS 15.00,
// so vAliqProd must not be divided by 100.
#define procNFe_v310_PISQtde(X) \
    X(Text, CST)                \
    X(Text, qBCProd)            \
    X(Text, vAliqProd)          \
    X(Text, vPIS)
#define procNFe_v310_PISNT(X) \
    X(Text, CST)
// The schema takes one pair, vBC with pPIS or qBCProd with vAliqProd. Test which pair is filled
// before recalculating vPIS.
#define procNFe_v310_PISOutr(X) \
    X(Text, CST)                \
    X(Text, vBC)                \
    X(Text, pPIS)               \
    X(Text, qBCProd)            \
    X(Text, vAliqProd)          \
    X(Text, vPIS)
// Has the rows of PISOutr without CST, and hangs from Imposto beside PIS, not inside it. Its vPIS
// is a different amount from the one in the PIS group.
#define procNFe_v310_PISST(X) \
    X(Text, vBC)              \
    X(Text, pPIS)             \
    X(Text, qBCProd)          \
    X(Text, vAliqProd)        \
    X(Text, vPIS)
// Mirrors PIS with pCOFINS and vCOFINS in place of pPIS and vPIS. The tag names differ, so neither
// side can forward to the other, and a layout change to one usually needs the same edit in its
// twin.
#define procNFe_v310_COFINS(X)      \
    X(Node, COFINSAliq, COFINSAliq) \
    X(Node, COFINSQtde, COFINSQtde) \
    X(Node, COFINSNT, COFINSNT)     \
    X(Node, COFINSOutr, COFINSOutr)
#define procNFe_v310_COFINSAliq(X) \
    X(Text, CST)                   \
    X(Text, vBC)                   \
    X(Text, pCOFINS)               \
    X(Text, vCOFINS)
#define procNFe_v310_COFINSQtde(X) \
    X(Text, CST)                   \
    X(Text, qBCProd)               \
    X(Text, vAliqProd)             \
    X(Text, vCOFINS)
#define procNFe_v310_COFINSNT(X) \
    X(Text, CST)
#define procNFe_v310_COFINSOutr(X) \
    X(Text, CST)                   \
    X(Text, vBC)                   \
    X(Text, pCOFINS)               \
    X(Text, qBCProd)               \
    X(Text, vAliqProd)             \
    X(Text, vCOFINS)
#define procNFe_v310_COFINSST(X) \
    X(Text, vBC)                 \
    X(Text, pCOFINS)             \
    X(Text, qBCProd)             \
    X(Text, vAliqProd)           \
    X(Text, vCOFINS)
// Hangs from Det and not from Imposto, so a walk over an item's imposto does not reach it.
#define procNFe_v310_ImpostoDevol(X) \
    X(Text, pDevol)                  \
    X(Node, IPI, IPI)
// The tag IPI occurs with two types: this one under impostoDevol, and TIpi under imposto. The type
// names must differ because the unit's types share one namespace.
#define procNFe_v310_IPI(X) \
    X(Text, vIPIDevol)

// ---- totals, transport, billing and payment ----
#define procNFe_v310_Total(X)   \
    X(Node, ICMSTot, ICMSTot)   \
    X(Node, ISSQNtot, ISSQNtot) \
    X(Node, retTrib, RetTrib)
// No row computes a total, so a caller that changes an item has to bring these texts up to date.
// The name changes on the way: the items' vICMSST is totalled in vST.
#define procNFe_v310_ICMSTot(X) \
    X(Text, vBC)                \
    X(Text, vICMS)              \
    X(Text, vICMSDeson)         \
    X(Text, vBCST)              \
    X(Text, vST)                \
    X(Text, vProd)              \
    X(Text, vFrete)             \
    X(Text, vSeg)               \
    X(Text, vDesc)              \
    X(Text, vII)                \
    X(Text, vIPI)               \
    X(Text, vPIS)               \
    X(Text, vCOFINS)            \
    X(Text, vOutro)             \
    X(Text, vNF)                \
    X(Text, vTotTrib)
#define procNFe_v310_ISSQNtot(X) \
    X(Text, vServ)               \
    X(Text, vBC)                 \
    X(Text, vISS)                \
    X(Text, vPIS)                \
    X(Text, vCOFINS)             \
    X(Text, dCompet)             \
    X(Text, vDeducao)            \
    X(Text, vOutro)              \
    X(Text, vDescIncond)         \
    X(Text, vDescCond)           \
    X(Text, vISSRet)             \
    X(Text, cRegTrib)
#define procNFe_v310_RetTrib(X) \
    X(Text, vRetPIS)            \
    X(Text, vRetCOFINS)         \
    X(Text, vRetCSLL)           \
    X(Text, vBCIRRF)            \
    X(Text, vIRRF)              \
    X(Text, vBCRetPrev)         \
    X(Text, vRetPrev)
// TVeiculo is used twice, as the single veicTransp and as the item type of the reboque list. The
// fourth argument, FReboque, follows the member and not the type.
#define procNFe_v310_Transp(X)           \
    X(Text, modFrete)                    \
    X(Node, transporta, Transporta)      \
    X(Node, retTransp, RetTransp)        \
    X(Node, veicTransp, TVeiculo)        \
    X(List, reboque, TVeiculo, FReboque) \
    X(Text, vagao)                       \
    X(Text, balsa)                       \
    X(List, vol, Vol, FVol)
#define procNFe_v310_Transporta(X) \
    X(Text, CNPJ)                  \
    X(Text, CPF)                   \
    X(Text, xNome)                 \
    X(Text, IE)                    \
    X(Text, xEnder)                \
    X(Text, xMun)                  \
    X(Text, UF)
#define procNFe_v310_RetTransp(X) \
    X(Text, vServ)                \
    X(Text, vBCRet)               \
    X(Text, pICMSRet)             \
    X(Text, vICMSRet)             \
    X(Text, CFOP)                 \
    X(Text, cMunFG)
#define procNFe_v310_TVeiculo(X) \
    X(Text, placa)               \
    X(Text, UF)                  \
    X(Text, RNTC)
// lacres is a list inside a list: an entry is reached by the index of its vol and then by its own
// index.
#define procNFe_v310_Vol(X)          \
    X(Text, qVol)                    \
    X(Text, esp)                     \
    X(Text, marca)                   \
    X(Text, nVol)                    \
    X(Text, pesoL)                   \
    X(Text, pesoB)                   \
    X(List, lacres, Lacres, FLacres)
// Wraps a single text, yet it is a node type and not a TextList like NVE: the repeated element is
// lacres, and nLacre is its child.
#define procNFe_v310_Lacres(X) \
    X(Text, nLacre)
#define procNFe_v310_Cobr(X) \
    X(Node, fat, Fat)        \
    X(Node, dup, Dup)
#define procNFe_v310_Fat(X) \
    X(Text, nFat)           \
    X(Text, vOrig)          \
    X(Text, vDesc)          \
    X(Text, vLiq)
#define procNFe_v310_Dup(X) \
    X(Text, nDup)           \
    X(Text, dVenc)          \
    X(Text, vDup)
#define procNFe_v310_Pag(X) \
    X(Text, tPag)           \
    X(Text, vPag)           \
    X(Node, card, Card)
#define procNFe_v310_Card(X) \
    X(Text, CNPJ)            \
    X(Text, tBand)           \
    X(Text, cAut)

// ---- additional information, export, purchase and sugar cane ----
#define procNFe_v310_InfAdic(X) \
    X(Text, infAdFisco)         \
    X(Text, infCpl)             \
    X(Node, obsCont, ObsCont)   \
    X(Node, obsFisco, ObsFisco) \
    X(Node, procRef, ProcRef)
// xCampo is an attribute while xTexto is a child element, so the two are stored in different
// places even though they form one remark.
#define procNFe_v310_ObsCont(X) \
    X(Attr, xCampo)             \
    X(Text, xTexto)
#define procNFe_v310_ObsFisco(X) \
    X(Attr, xCampo)              \
    X(Text, xTexto)
#define procNFe_v310_ProcRef(X) \
    X(Text, nProc)              \
    X(Text, indProc)
#define procNFe_v310_Exporta(X) \
    X(Text, UFSaidaPais)        \
    X(Text, xLocExporta)        \
    X(Text, xLocDespacho)
#define procNFe_v310_Compra(X) \
    X(Text, xNEmp)             \
    X(Text, xPed)              \
    X(Text, xCont)
// vLiqFor is vFor less vTotDed: 5000.00 less 200.00 leaves 4800.00. The caller writes all three.
#define procNFe_v310_Cana(X)         \
    X(Text, safra)                   \
    X(Text, ref)                     \
    X(List, forDia, ForDia, FForDia) \
    X(Text, qTotMes)                 \
    X(Text, qTotAnt)                 \
    X(Text, qTotGer)                 \
    X(Node, deduc, Deduc)            \
    X(Text, vFor)                    \
    X(Text, vTotDed)                 \
    X(Text, vLiqFor)
// The day is stored in the entry, so an index into forDia is not the day: the first entry may be
// for day 5.
#define procNFe_v310_ForDia(X) \
    X(Attr, dia)               \
    X(Text, qtde)
#define procNFe_v310_Deduc(X) \
    X(Text, xDed)             \
    X(Text, vDed)

// ---- authorization protocol ----
#define procNFe_v310_TProtNFe(X)                             \
    X(Attr, versao)                                          \
    X(Node, infProt, InfProt)                                \
    X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)
// cStat decides the outcome: 100 means authorized, and a denied invoice has a protocol too, so the
// presence of protNFe is not enough. chNFe is the 44-digit key that InfNFe's Id carries after the
// letters NFe, which lets a caller check that protocol and invoice belong together. digVal
// corresponds to DigestValue in the invoice's signature.
#define procNFe_v310_InfProt(X) \
    X(Attr, Id)                 \
    X(Text, tpAmb)              \
    X(Text, verAplic)           \
    X(Text, chNFe)              \
    X(Text, dhRecbto)           \
    X(Text, nProt)              \
    X(Text, digVal)             \
    X(Text, cStat)              \
    X(Text, xMotivo)

// ---- the unit's types, in declaration order ----
#define procNFe_v310_NODES(T, U)                                                                 \
    T(U, TNfeProc) T(U, TNFe) T(U, InfNFe) T(U, Ide) T(U, NFref) T(U, RefNF) T(U, RefNFP)        \
    T(U, RefECF) T(U, Emit) T(U, TEnderEmi) T(U, Avulsa) T(U, Dest) T(U, TEndereco) T(U, TLocal) \
    T(U, AutXML) T(U, Det) T(U, Prod) T(U, DI) T(U, Adi) T(U, DetExport) T(U, ExportInd)         \
    T(U, VeicProd) T(U, Med) T(U, Arma) T(U, Comb) T(U, CIDE) T(U, Imposto) T(U, ICMS)           \
    T(U, ICMS00) T(U, ICMS10) T(U, ICMS20) T(U, ICMS30) T(U, ICMS40) T(U, ICMS51) T(U, ICMS60)   \
    T(U, ICMS70) T(U, ICMS90) T(U, ICMSPart) T(U, ICMSST) T(U, ICMSSN101) T(U, ICMSSN102)        \
    T(U, ICMSSN201) T(U, ICMSSN202) T(U, ICMSSN500) T(U, ICMSSN900) T(U, TIpi) T(U, IPITrib)     \
    T(U, IPINT) T(U, II) T(U, ISSQN) T(U, PIS) T(U, PISAliq) T(U, PISQtde) T(U, PISNT)           \
    T(U, PISOutr) T(U, PISST) T(U, COFINS) T(U, COFINSAliq) T(U, COFINSQtde) T(U, COFINSNT)      \
    T(U, COFINSOutr) T(U, COFINSST) T(U, ImpostoDevol) T(U, IPI) T(U, Total) T(U, ICMSTot)       \
    T(U, ISSQNtot) T(U, RetTrib) T(U, Transp) T(U, Transporta) T(U, RetTransp) T(U, TVeiculo)    \
    T(U, Vol) T(U, Lacres) T(U, Cobr) T(U, Fat) T(U, Dup) T(U, Pag) T(U, Card) T(U, InfAdic)     \
    T(U, ObsCont) T(U, ObsFisco) T(U, ProcRef) T(U, Exporta) T(U, Compra) T(U, Cana)             \
    T(U, ForDia) T(U, Deduc) T(U, TProtNFe) T(U, InfProt)
// Names the item types of the List rows above, which need a collection type besides their node
// type. A type used in a new List row must be added here as well as in procNFe_v310_NODES.
#define procNFe_v310_LISTS(T, U) \
    T(U, NFref) T(U, Det) T(U, DetExport) T(U, Med) T(U, Arma) T(U, TVeiculo) T(U, Vol) T(U, Lacres) \
    T(U, ForDia)
// The items of NVEList are text, so it has no table of its own and stays out of the two lists
// above.
#define procNFe_v310_TEXTLISTS(T, U) T(U, NVEList, Value)

namespace procNFe_v310 {

using ::korvel::IXMLDocument;
using ::korvel::IXMLNode;
using ::korvel::Ref;

#pragma push_macro("emit")
#undef emit
// The signature interfaces come first because TNFe and TProtNFe refer to SignatureType. The tables
// are expanded here and not where they are defined, so this is the point at which emit must be
// undefined; pop_macro then gives Qt code after this header its emit back.
KXML_SIGNATURE_INTERFACES()
KXML_UNIT_INTERFACES(procNFe_v310)
#pragma pop_macro("emit")

// The NF-e schema namespace of the published standard.
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// Binds the document's nfeProc element and returns it; "Interface not supported" when the document
// element is not nfeProc in the NF-e namespace. Reads no version: choosing the layout is the caller's.
Ref<IXMLTNfeProc> GetnfeProc(const Ref<IXMLDocument>& Doc);

}  // namespace procNFe_v310
