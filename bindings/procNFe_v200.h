/*
 * Lays out the processed invoice as X-macro tables, where the X passed in receives the member
 * kind, the element name and, for nested elements, the type. The unit macros near the end expand
 * them into interfaces and the .cpp expands them into classes, so both follow one list. Reading
 * starts at GetnfeProc and goes down through NFe and infNFe to the invoice data, or through
 * protNFe to the authorization result. A new element type needs a table and an entry in
 * procNFe_v200_NODES, plus one in procNFe_v200_LISTS if it repeats. The tables hold no arithmetic
 * or validation.
 */
#pragma once
// NF-e 2.00 binding: typed access to a processed NF-e (nfeProc) of layout 2.00. One table per element
// type, one line per member in the schema's element order (see platform/xml/xmlbinding.h).
#include "bindings/xml_signature.h"

// ---- document root and invoice envelope ----
#define procNFe_v200_TNfeProc(X) \
    X(Attr, versao)              \
    X(Node, NFe, TNFe)           \
    X(Node, protNFe, TProtNFe)
// Signature belongs to the XML-DSig namespace, not the NF-e one, so it needs NodeNS with an
// explicit namespace. Its type comes from xml_signature.h and is therefore absent from
// procNFe_v200_NODES.
#define procNFe_v200_TNFe(X)                                 \
    X(Node, infNFe, InfNFe)                                  \
    X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)
// The emit member collides with Qt's emit macro, which expands to nothing and would erase the
// name. Defining this table is harmless, but expanding it needs emit undefined, as is done around
// the KXML macros. Id is the value the signature refers to: "NFe" followed by the 44-digit access
// key, 47 characters in all.
#define procNFe_v200_InfNFe(X) \
    X(Attr, versao)            \
    X(Attr, Id)                \
    X(Node, ide, Ide)          \
    X(Node, emit, Emit)        \
    X(Node, avulsa, Avulsa)    \
    X(Node, dest, Dest)        \
    X(Node, retirada, TLocal)  \
    X(Node, entrega, TLocal)   \
    X(List, det, Det, FDet)    \
    X(Node, total, Total)      \
    X(Node, transp, Transp)    \
    X(Node, cobr, Cobr)        \
    X(Node, infAdic, InfAdic)  \
    X(Node, exporta, Exporta)  \
    X(Node, compra, Compra)    \
    X(Node, cana, Cana)

// ---- identification and referenced documents ----
#define procNFe_v200_Ide(X)       \
    X(Text, cUF)                  \
    X(Text, cNF)                  \
    X(Text, natOp)                \
    X(Text, indPag)               \
    X(Text, mod)                  \
    X(Text, serie)                \
    X(Text, nNF)                  \
    X(Text, dEmi)                 \
    X(Text, dSaiEnt)              \
    X(Text, hSaiEnt)              \
    X(Text, tpNF)                 \
    X(Text, cMunFG)               \
    X(List, NFref, NFref, FNFref) \
    X(Text, tpImp)                \
    X(Text, tpEmis)               \
    X(Text, cDV)                  \
    X(Text, tpAmb)                \
    X(Text, finNFe)               \
    X(Text, procEmi)              \
    X(Text, verProc)              \
    X(Text, dhCont)               \
    X(Text, xJust)
// One NFref stands for one referenced document, so a reader has to test which of the five
// alternatives is present. refNFe and refCTe carry an access key directly as text, while the other
// three identify the document through separate fields.
#define procNFe_v200_NFref(X) \
    X(Text, refNFe)           \
    X(Node, refNF, RefNF)     \
    X(Node, refNFP, RefNFP)   \
    X(Text, refCTe)           \
    X(Node, refECF, RefECF)
// These fields replace the access key for a document that has none. AAMM is year then month, so
// 1103 means March 2011.
#define procNFe_v200_RefNF(X) \
    X(Text, cUF)              \
    X(Text, AAMM)             \
    X(Text, CNPJ)             \
    X(Text, mod)              \
    X(Text, serie)            \
    X(Text, nNF)
// Compared with RefNF, this adds CPF and IE, because a rural producer may be identified as a
// person. CNPJ and CPF are alternatives, though the table does not express that choice.
#define procNFe_v200_RefNFP(X) \
    X(Text, cUF)               \
    X(Text, AAMM)              \
    X(Text, CNPJ)              \
    X(Text, CPF)               \
    X(Text, IE)                \
    X(Text, mod)               \
    X(Text, serie)             \
    X(Text, nNF)
#define procNFe_v200_RefECF(X) \
    X(Text, mod)               \
    X(Text, nECF)              \
    X(Text, nCOO)

// ---- emitter, recipient and places ----
#define procNFe_v200_Emit(X)      \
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
#define procNFe_v200_TEnderEmi(X) \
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
// dEmi here is the issue date of the collection document numbered in nDAR, not the invoice date of
// the same name in Ide.
#define procNFe_v200_Avulsa(X) \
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
#define procNFe_v200_Dest(X)      \
    X(Text, CNPJ)                 \
    X(Text, CPF)                  \
    X(Text, xNome)                \
    X(Node, enderDest, TEndereco) \
    X(Text, IE)                   \
    X(Text, ISUF)                 \
    X(Text, email)
// Reuses the emitter's address columns, so an edit to procNFe_v200_TEnderEmi changes both types.
// TEndereco still has its own entry in procNFe_v200_NODES, which makes enderDest and enderEmit
// distinct types in spite of equal members.
#define procNFe_v200_TEndereco(X) procNFe_v200_TEnderEmi(X)
// Shared by retirada and entrega, so a change affects both places. Unlike the address types it
// carries its own CNPJ or CPF and has no CEP, country or phone.
#define procNFe_v200_TLocal(X) \
    X(Text, CNPJ)              \
    X(Text, CPF)               \
    X(Text, xLgr)              \
    X(Text, nro)               \
    X(Text, xCpl)              \
    X(Text, xBairro)           \
    X(Text, cMun)              \
    X(Text, xMun)              \
    X(Text, UF)

// ---- items and product data ----
#define procNFe_v200_Det(X)   \
    X(Attr, nItem)            \
    X(Node, prod, Prod)       \
    X(Node, imposto, Imposto) \
    X(Text, infAdProd)
// The same goods are stated in a commercial and a taxable unit, and both pairs lead to vProd: 2
// boxes at 60.00 (qCom, vUnCom) and 24 pieces at 5.00 (qTrib, vUnTrib) each give 120.00. indTot
// tells whether vProd counts towards the invoice total, so code that sums items must look at it
// first.
#define procNFe_v200_Prod(X)    \
    X(Text, cProd)              \
    X(Text, cEAN)               \
    X(Text, xProd)              \
    X(Text, NCM)                \
    X(Text, EXTIPI)             \
    X(Text, CFOP)               \
    X(Text, uCom)               \
    X(Text, qCom)               \
    X(Text, vUnCom)             \
    X(Text, vProd)              \
    X(Text, cEANTrib)           \
    X(Text, uTrib)              \
    X(Text, qTrib)              \
    X(Text, vUnTrib)            \
    X(Text, vFrete)             \
    X(Text, vSeg)               \
    X(Text, vDesc)              \
    X(Text, vOutro)             \
    X(Text, indTot)             \
    X(Node, DI, DI)             \
    X(Text, xPed)               \
    X(Text, nItemPed)           \
    X(Node, veicProd, VeicProd) \
    X(List, med, Med, FMed)     \
    X(List, arma, Arma, FArma)  \
    X(Node, comb, Comb)
#define procNFe_v200_DI(X) \
    X(Text, nDI)           \
    X(Text, dDI)           \
    X(Text, xLocDesemb)    \
    X(Text, UFDesemb)      \
    X(Text, dDesemb)       \
    X(Text, cExportador)   \
    X(Node, adi, Adi)
#define procNFe_v200_Adi(X) \
    X(Text, nAdicao)        \
    X(Text, nSeqAdic)       \
    X(Text, cFabricante)    \
    X(Text, vDescDI)
// pesoL and pesoB describe the vehicle itself and are separate from the volume weights of the same
// names in Vol. Likewise nSerie also occurs in Arma with its own meaning.
#define procNFe_v200_VeicProd(X) \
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
// One entry is one batch, which is why Prod holds med as a list: an item of 100 packs may be split
// as 60 from one nLote and 40 from another, with the share in qLote.
#define procNFe_v200_Med(X) \
    X(Text, nLote)          \
    X(Text, qLote)          \
    X(Text, dFab)           \
    X(Text, dVal)           \
    X(Text, vPMC)
#define procNFe_v200_Arma(X) \
    X(Text, tpArma)          \
    X(Text, nSerie)          \
    X(Text, nCano)           \
    X(Text, descr)
#define procNFe_v200_Comb(X) \
    X(Text, cProdANP)        \
    X(Text, CODIF)           \
    X(Text, qTemp)           \
    X(Text, UFCons)          \
    X(Node, CIDE, CIDE)
// The charge is per quantity, not a percentage: qBCProd 200 at vAliqProd 0.10 gives vCIDE 20.00.
#define procNFe_v200_CIDE(X) \
    X(Text, qBCProd)         \
    X(Text, vAliqProd)       \
    X(Text, vCIDE)

// ---- item taxes: imposto and ICMS groups ----
#define procNFe_v200_Imposto(X) \
    X(Node, ICMS, ICMS)         \
    X(Node, IPI, IPI)           \
    X(Node, II, II)             \
    X(Node, ISSQN, ISSQN)       \
    X(Node, PIS, PIS)           \
    X(Node, PISST, PISST)       \
    X(Node, COFINS, COFINS)     \
    X(Node, COFINSST, COFINSST)
// An item fills one of these groups, and its tax code picks which. Reading the tax therefore means
// finding the group that is present first. The ICMSSN groups carry CSOSN where the others carry
// CST, so code that looks for CST alone misses issuers under Simples Nacional.
#define procNFe_v200_ICMS(X)      \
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
// pICMS is a percentage and not a fraction: vBC 1000.00 at 18.00 gives vICMS 180.00.
#define procNFe_v200_ICMS00(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)
// Adds the substitution (ST) columns to those of ICMS00. vICMSST is net of the issuer's own tax:
// with a 1000.00 base, a pMVAST of 40.00 makes vBCST 1400.00, 18 percent of that is 252.00, and
// less vICMS 180.00 leaves vICMSST 72.00.
#define procNFe_v200_ICMS10(X) \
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
// vBC is stored already reduced, so pRedBC must not be applied to it again: 1000.00 with pRedBC
// 10.00 gives vBC 900.00, and 18 percent of that is vICMS 162.00.
#define procNFe_v200_ICMS20(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, pRedBC)            \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)
// Has the substitution columns alone; there is no vBC, pICMS or vICMS for the issuer's own
// operation, and readers must not expect them.
#define procNFe_v200_ICMS30(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBCST)           \
    X(Text, pMVAST)            \
    X(Text, pRedBCST)          \
    X(Text, vBCST)             \
    X(Text, pICMSST)           \
    X(Text, vICMSST)
// Serves CST 40, 41 and 50, so the group name does not settle the code and CST has to be read.
// vICMS stands next to motDesICMS without base or rate because it is the amount relieved, not tax
// due.
#define procNFe_v200_ICMS40(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, vICMS)             \
    X(Text, motDesICMS)
// Same columns as ICMS20, but a separate type, so a change to one does not carry over to the
// other.
#define procNFe_v200_ICMS51(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, modBC)             \
    X(Text, pRedBC)            \
    X(Text, vBC)               \
    X(Text, pICMS)             \
    X(Text, vICMS)
// The Ret columns report tax withheld earlier in the chain, so they are not a charge of this
// invoice.
#define procNFe_v200_ICMS60(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, vBCSTRet)          \
    X(Text, vICMSSTRet)
#define procNFe_v200_ICMS70(X) \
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
    X(Text, vICMSST)
// pRedBC comes after vBC here, in ICMSPart and in ICMSSN900, but before it in ICMS20, ICMS51 and
// ICMS70. The difference follows the schema's order, so do not align the tables with one another.
#define procNFe_v200_ICMS90(X) \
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
    X(Text, vICMSST)
// The columns of ICMS90 plus pBCOp and UFST, which describe how the operation is split between
// states. CST holds an ordinary code such as 10 or 90, so only the element name tells this group
// from ICMS10 or ICMS90.
#define procNFe_v200_ICMSPart(X) \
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
// Extends the withheld pair of ICMS60 with a Dest pair for the destination state. The two pairs
// belong to different states and should not be added together blindly.
#define procNFe_v200_ICMSST(X) \
    X(Text, orig)              \
    X(Text, CST)               \
    X(Text, vBCSTRet)          \
    X(Text, vICMSSTRet)        \
    X(Text, vBCSTDest)         \
    X(Text, vICMSSTDest)
// vCredICMSSN is a credit the buyer may use, not tax charged on the item, so it does not belong in
// a sum of vICMS.
#define procNFe_v200_ICMSSN101(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, pCredSN)              \
    X(Text, vCredICMSSN)
// Covers CSOSN 102, 103, 300 and 400, which is why the code must be read from CSOSN and not taken
// from the element name.
#define procNFe_v200_ICMSSN102(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)
#define procNFe_v200_ICMSSN201(X) \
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
// Equals ICMSSN201 without the two credit columns, pCredSN and vCredICMSSN.
#define procNFe_v200_ICMSSN202(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, modBCST)              \
    X(Text, pMVAST)               \
    X(Text, pRedBCST)             \
    X(Text, vBCST)                \
    X(Text, pICMSST)              \
    X(Text, vICMSST)
#define procNFe_v200_ICMSSN500(X) \
    X(Text, orig)                 \
    X(Text, CSOSN)                \
    X(Text, vBCSTRet)             \
    X(Text, vICMSSTRet)
// The widest Simples Nacional group: own tax, substitution and credit columns together. Which of
// them are filled depends on the operation, so a reader should allow for absent ones.
#define procNFe_v200_ICMSSN900(X) \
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

// ---- item taxes: IPI, II, ISSQN, PIS and COFINS ----
#define procNFe_v200_IPI(X)   \
    X(Text, clEnq)            \
    X(Text, CNPJProd)         \
    X(Text, cSelo)            \
    X(Text, qSelo)            \
    X(Text, cEnq)             \
    X(Node, IPITrib, IPITrib) \
    X(Node, IPINT, IPINT)
// The tax comes either from a percentage (vBC and pIPI) or from an amount per unit (qUnid and
// vUnid). With qUnid 10 and vUnid 0.50, vIPI is 5.00 and the percentage pair is absent.
#define procNFe_v200_IPITrib(X) \
    X(Text, CST)                \
    X(Text, vBC)                \
    X(Text, pIPI)               \
    X(Text, qUnid)              \
    X(Text, vUnid)              \
    X(Text, vIPI)
// The untaxed counterpart of IPITrib, with a code and no amounts. The fields placed directly in
// IPI, such as cEnq, apply to both branches.
#define procNFe_v200_IPINT(X) \
    X(Text, CST)
#define procNFe_v200_II(X) \
    X(Text, vBC)           \
    X(Text, vDespAdu)      \
    X(Text, vII)           \
    X(Text, vIOF)
// Municipal service tax, used for service items in place of ICMS. The imposto table lists both
// side by side and does not enforce that they exclude each other.
#define procNFe_v200_ISSQN(X) \
    X(Text, vBC)              \
    X(Text, vAliq)            \
    X(Text, vISSQN)           \
    X(Text, cMunFG)           \
    X(Text, cListServ)        \
    X(Text, cSitTrib)
// The four groups are alternatives that differ in how the tax is worked out: by percentage, by
// quantity, not at all, or by either method. vPIS is missing from PISNT, so a sum over items has
// to treat that case as zero.
#define procNFe_v200_PIS(X)   \
    X(Node, PISAliq, PISAliq) \
    X(Node, PISQtde, PISQtde) \
    X(Node, PISNT, PISNT)     \
    X(Node, PISOutr, PISOutr)
// pPIS is a percentage: vBC 1000.00 at 1.65 gives vPIS 16.50.
#define procNFe_v200_PISAliq(X) \
    X(Text, CST)                \
    X(Text, vBC)                \
    X(Text, pPIS)               \
    X(Text, vPIS)
// vAliqProd is money per unit, not a percentage: qBCProd 100 at 0.50 gives vPIS 50.00.
#define procNFe_v200_PISQtde(X) \
    X(Text, CST)                \
    X(Text, qBCProd)            \
    X(Text, vAliqProd)          \
    X(Text, vPIS)
#define procNFe_v200_PISNT(X) \
    X(Text, CST)
// Holds both methods, with one pair in use: vBC and pPIS, or qBCProd and vAliqProd. Check which
// pair is present before reading a rate.
#define procNFe_v200_PISOutr(X) \
    X(Text, CST)                \
    X(Text, vBC)                \
    X(Text, pPIS)               \
    X(Text, qBCProd)            \
    X(Text, vAliqProd)          \
    X(Text, vPIS)
// The columns of PISOutr without CST. It sits beside PIS under imposto rather than inside it, so a
// walk over the PIS groups does not reach it.
#define procNFe_v200_PISST(X) \
    X(Text, vBC)              \
    X(Text, pPIS)             \
    X(Text, qBCProd)          \
    X(Text, vAliqProd)        \
    X(Text, vPIS)
// Mirrors the PIS groups one for one, with pCOFINS and vCOFINS in place of pPIS and vPIS. A
// structural change to one family usually has a twin in the other.
#define procNFe_v200_COFINS(X)      \
    X(Node, COFINSAliq, COFINSAliq) \
    X(Node, COFINSQtde, COFINSQtde) \
    X(Node, COFINSNT, COFINSNT)     \
    X(Node, COFINSOutr, COFINSOutr)
#define procNFe_v200_COFINSAliq(X) \
    X(Text, CST)                   \
    X(Text, vBC)                   \
    X(Text, pCOFINS)               \
    X(Text, vCOFINS)
#define procNFe_v200_COFINSQtde(X) \
    X(Text, CST)                   \
    X(Text, qBCProd)               \
    X(Text, vAliqProd)             \
    X(Text, vCOFINS)
#define procNFe_v200_COFINSNT(X) \
    X(Text, CST)
#define procNFe_v200_COFINSOutr(X) \
    X(Text, CST)                   \
    X(Text, vBC)                   \
    X(Text, pCOFINS)               \
    X(Text, qBCProd)               \
    X(Text, vAliqProd)             \
    X(Text, vCOFINS)
// Like PISST, it has no CST and hangs directly from imposto, beside COFINS.
#define procNFe_v200_COFINSST(X) \
    X(Text, vBC)                 \
    X(Text, pCOFINS)             \
    X(Text, qBCProd)             \
    X(Text, vAliqProd)           \
    X(Text, vCOFINS)

// ---- totals, transport and billing ----
#define procNFe_v200_Total(X)   \
    X(Node, ICMSTot, ICMSTot)   \
    X(Node, ISSQNtot, ISSQNtot) \
    X(Node, retTrib, RetTrib)
// Some totals are named differently from the item fields they add up: the items' vICMSST ends up
// in vST. The values are read as the issuer wrote them, because nothing here recomputes a sum.
#define procNFe_v200_ICMSTot(X) \
    X(Text, vBC)                \
    X(Text, vICMS)              \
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
    X(Text, vNF)
// Totals for service items, kept apart from ICMSTot. vBC, vPIS and vCOFINS occur in both tables,
// so always qualify them by group. The item amount vISSQN is totalled here as vISS.
#define procNFe_v200_ISSQNtot(X) \
    X(Text, vServ)               \
    X(Text, vBC)                 \
    X(Text, vISS)                \
    X(Text, vPIS)                \
    X(Text, vCOFINS)
// Withheld taxes. Income tax and social security have a base next to the amount, whereas PIS,
// COFINS and CSLL have the amount alone.
#define procNFe_v200_RetTrib(X) \
    X(Text, vRetPIS)            \
    X(Text, vRetCOFINS)         \
    X(Text, vRetCSLL)           \
    X(Text, vBCIRRF)            \
    X(Text, vIRRF)              \
    X(Text, vBCRetPrev)         \
    X(Text, vRetPrev)
#define procNFe_v200_Transp(X)           \
    X(Text, modFrete)                    \
    X(Node, transporta, Transporta)      \
    X(Node, retTransp, RetTransp)        \
    X(Node, veicTransp, TVeiculo)        \
    X(List, reboque, TVeiculo, FReboque) \
    X(Text, vagao)                       \
    X(Text, balsa)                       \
    X(List, vol, Vol, FVol)
#define procNFe_v200_Transporta(X) \
    X(Text, CNPJ)                  \
    X(Text, CPF)                   \
    X(Text, xNome)                 \
    X(Text, IE)                    \
    X(Text, xEnder)                \
    X(Text, xMun)                  \
    X(Text, UF)
// ICMS withheld on the freight service: vBCRet 500.00 at pICMSRet 12.00 gives vICMSRet 60.00.
// vServ is the freight price and is unrelated to vServ in ISSQNtot.
#define procNFe_v200_RetTransp(X) \
    X(Text, vServ)                \
    X(Text, vBCRet)               \
    X(Text, pICMSRet)             \
    X(Text, vICMSRet)             \
    X(Text, CFOP)                 \
    X(Text, cMunFG)
// Used for the single veicTransp and for each reboque in a list, hence its entries in both
// procNFe_v200_NODES and procNFe_v200_LISTS.
#define procNFe_v200_TVeiculo(X) \
    X(Text, placa)               \
    X(Text, UF)                  \
    X(Text, RNTC)
#define procNFe_v200_Vol(X)          \
    X(Text, qVol)                    \
    X(Text, esp)                     \
    X(Text, marca)                   \
    X(Text, nVol)                    \
    X(Text, pesoL)                   \
    X(Text, pesoB)                   \
    X(List, lacres, Lacres, FLacres)
// A repeated lacres element wraps a single nLacre, so a volume with three seals has three Lacres
// entries with one number each.
#define procNFe_v200_Lacres(X) \
    X(Text, nLacre)
#define procNFe_v200_Cobr(X) \
    X(Node, fat, Fat)        \
    X(Node, dup, Dup)
// vLiq is what remains after the discount: vOrig 1000.00 less vDesc 50.00 gives 950.00.
#define procNFe_v200_Fat(X) \
    X(Text, nFat)           \
    X(Text, vOrig)          \
    X(Text, vDesc)          \
    X(Text, vLiq)
#define procNFe_v200_Dup(X) \
    X(Text, nDup)           \
    X(Text, dVenc)          \
    X(Text, vDup)

// ---- additional information, export, purchase and sugar cane ----
#define procNFe_v200_InfAdic(X)         \
    X(Text, infAdFisco)                 \
    X(Text, infCpl)                     \
    X(Node, obsCont, ObsCont)           \
    X(Node, obsFisco, ObsFisco)         \
    X(List, procRef, ProcRef, FProcRef)
// xCampo is an attribute naming the free field and xTexto is its content, so the text means little
// without the name. ObsFisco has the same shape but is a type of its own.
#define procNFe_v200_ObsCont(X) \
    X(Attr, xCampo)             \
    X(Text, xTexto)
#define procNFe_v200_ObsFisco(X) \
    X(Attr, xCampo)              \
    X(Text, xTexto)
#define procNFe_v200_ProcRef(X) \
    X(Text, nProc)              \
    X(Text, indProc)
#define procNFe_v200_Exporta(X) \
    X(Text, UFEmbarq)           \
    X(Text, xLocEmbarq)
#define procNFe_v200_Compra(X) \
    X(Text, xNEmp)             \
    X(Text, xPed)              \
    X(Text, xCont)
// The totals build on each other: qTotMes 300 plus qTotAnt 700 gives qTotGer 1000, and vFor
// 5000.00 less vTotDed 400.00 gives vLiqFor 4600.00.
#define procNFe_v200_Cana(X)         \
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
// The day is an attribute and the quantity a child element, so the kinds Attr and Text cannot be
// swapped.
#define procNFe_v200_ForDia(X) \
    X(Attr, dia)               \
    X(Text, qtde)
#define procNFe_v200_Deduc(X) \
    X(Text, xDed)             \
    X(Text, vDed)

// ---- authorization protocol ----
#define procNFe_v200_TProtNFe(X)                             \
    X(Attr, versao)                                          \
    X(Node, infProt, InfProt)                                \
    X(NodeNS, Signature, SignatureType, KXML_DSIG_NAMESPACE)
// The presence of this block does not prove approval: cStat decides, with 100 meaning authorized,
// and xMotivo gives the reason in words. chNFe should equal infNFe's Id without its "NFe" prefix,
// which ties the protocol to its invoice.
#define procNFe_v200_InfProt(X) \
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
#define procNFe_v200_NODES(T, U)                                                                 \
    T(U, TNfeProc) T(U, TNFe) T(U, InfNFe) T(U, Ide) T(U, NFref) T(U, RefNF) T(U, RefNFP)        \
    T(U, RefECF) T(U, Emit) T(U, TEnderEmi) T(U, Avulsa) T(U, Dest) T(U, TEndereco) T(U, TLocal) \
    T(U, Det) T(U, Prod) T(U, DI) T(U, Adi) T(U, VeicProd) T(U, Med) T(U, Arma) T(U, Comb)       \
    T(U, CIDE) T(U, Imposto) T(U, ICMS) T(U, ICMS00) T(U, ICMS10) T(U, ICMS20) T(U, ICMS30)      \
    T(U, ICMS40) T(U, ICMS51) T(U, ICMS60) T(U, ICMS70) T(U, ICMS90) T(U, ICMSPart) T(U, ICMSST) \
    T(U, ICMSSN101) T(U, ICMSSN102) T(U, ICMSSN201) T(U, ICMSSN202) T(U, ICMSSN500)              \
    T(U, ICMSSN900) T(U, IPI) T(U, IPITrib) T(U, IPINT) T(U, II) T(U, ISSQN) T(U, PIS)           \
    T(U, PISAliq) T(U, PISQtde) T(U, PISNT) T(U, PISOutr) T(U, PISST) T(U, COFINS)               \
    T(U, COFINSAliq) T(U, COFINSQtde) T(U, COFINSNT) T(U, COFINSOutr) T(U, COFINSST) T(U, Total) \
    T(U, ICMSTot) T(U, ISSQNtot) T(U, RetTrib) T(U, Transp) T(U, Transporta) T(U, RetTransp)     \
    T(U, TVeiculo) T(U, Vol) T(U, Lacres) T(U, Cobr) T(U, Fat) T(U, Dup) T(U, InfAdic)           \
    T(U, ObsCont) T(U, ObsFisco) T(U, ProcRef) T(U, Exporta) T(U, Compra) T(U, Cana)             \
    T(U, ForDia) T(U, Deduc) T(U, TProtNFe) T(U, InfProt)
// Holds the item type of each List entry in the tables above. TVeiculo is listed for reboque and
// appears once, since the list is per type and not per member.
#define procNFe_v200_LISTS(T, U) \
    T(U, NFref) T(U, Det) T(U, Med) T(U, Arma) T(U, TVeiculo) T(U, Vol) T(U, Lacres) T(U, ProcRef) \
    T(U, ForDia)
// Empty because no table repeats a plain text element; even lacres repeats as a node type with a
// text member.
#define procNFe_v200_TEXTLISTS(T, U)

namespace procNFe_v200 {

using ::korvel::IXMLDocument;
using ::korvel::IXMLNode;
using ::korvel::Ref;

#pragma push_macro("emit")
#undef emit
// Both expansions sit between the undef and the pop, so the emit member of InfNFe keeps its name
// and Qt's macro is back for whatever includes this header.
KXML_SIGNATURE_INTERFACES()
KXML_UNIT_INTERFACES(procNFe_v200)
#pragma pop_macro("emit")

// The NF-e schema namespace of the published standard.
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// Binds the document's nfeProc element and returns it; "Interface not supported" when the document
// element is not nfeProc in the NF-e namespace. Reads no version: choosing the layout is the caller's.
Ref<IXMLTNfeProc> GetnfeProc(const Ref<IXMLDocument>& Doc);

}  // namespace procNFe_v200
