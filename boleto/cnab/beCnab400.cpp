/*
 * Writes and reads bank collection files made of 400-character records, in one layout for a bank
 * given by code and name and in another for bank 104. Each generator checks that the records can
 * be numbered, takes the header from the first title, adds one record per title and closes with a
 * trailer. Each reader clears the title list, checks the header, then turns the type 1 lines
 * between the first and last into titles. The code tables, header checks and amount columns sit in
 * helpers, and the beneficiary is cached from record to record. The four entry points return true
 * or leave by exception.
 */
#include "boleto/cnab/beCnab400.h"

#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "boleto/cnab/beCnabRegistro.h"

namespace korvel::beCnab400 {

using beCnab::TLeitor;
using beCnab::TRegistro;
using beCnab::RecusarNumeracao;

namespace {

// Compared as text with a title's code and with header columns 77 to 79, so it must keep exactly
// three characters.
const QString kCodigoCaixa = QStringLiteral("104");
// Goes into error messages only; the remittance header of bank 104 carries its own text, "C ECON
// FEDERAL".
const QString kNomeCaixa = QStringLiteral("Caixa Econ. Federal");
// The first 19 columns of a return header. A remittance starts with "01REMESSA01", so one handed
// to a reader by mistake stops at this test.
const QLatin1String kRetornoCobranca("02RETORNO01COBRANCA");

// Brings the bank code to three characters with zeros as filler, so that it can be compared as
// text with a constant such as "104".
QString CodigoDoTitulo(const TbeTitulo& t)
{
    return FormatarCampo(t.Cedente->ContaBancaria->Banco.Codigo(), 3, false, QLatin1Char('0'));
}

// Runs for each title inside the generators' loops, when the header is already in Remessa. A title
// of another bank therefore ends the generation by exception and leaves in Remessa the records
// built before it; the caller must not take that list for a finished file.
void ExigirBanco(const TbeTitulo& t, const QString& codigo, const QString& nome)
{
    if (CodigoDoTitulo(t) != codigo)
        throw Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(codigo, nome));
}

// Gives the two digits for columns 109 and 110 of the shared layout. Only the listed kinds can be
// sent: the rest, which include the kinds set by a return, end in the exception.
QString OcorrenciaRemessaPadrao(const TbeTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return QStringLiteral("01");
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaAlterarNumeroControle: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("18");
    case toRemessaDispensarJuros: return QStringLiteral("47");
    // Names the title by both its numbers, because the exception stops the whole remittance and
    // the user has to find the one title behind it.
    default:
        throw Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                            .arg(t.NossoNumero, t.SeuNumero));
    }
}

// Several kinds share a code, so the table cannot be reversed without loss:
// edDuplicataMercantialIndicacao goes out as "01", and EspecieRetornoPadrao turns 1 into
// edDuplicataMercantil. A kind without a code of its own goes out as "99" and does not stop the
// file.
QString EspecieRemessaPadrao(TEspecieDocumento e)
{
    switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return QStringLiteral("01");
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return QStringLiteral("02");
    case edNotaSeguro: return QStringLiteral("03");
    case edMensalidadeEscolar: return QStringLiteral("04");
    case edRecibo: return QStringLiteral("05");
    case edContrato: return QStringLiteral("06");
    case edCosseguros: return QStringLiteral("07");
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return QStringLiteral("08");
    case edLetraCambio: return QStringLiteral("09");
    case edNotaDebito: return QStringLiteral("13");
    default: return QStringLiteral("99");
    }
}

// Codes that the program does not tell apart meet in one kind, such as 6 and 8 in
// toRetornoLiquidado. An unlisted code becomes toRetornoOutrasOcorrencias, so a code new to this
// table does not stop the reading of the file.
TTipoOcorrencia OcorrenciaRetornoPadrao(int codigo)
{
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16: case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34: case 45: return toRetornoDespesasProtesto;
    case 35: case 46: return toRetornoDespesasSustacaoProtesto;
    case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38: case 39: case 40: case 41:
    case 42: case 43: case 44: case 48: case 51: case 52: case 53: case 54: case 55: case 56:
        return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
    }
}

// The way back from EspecieRemessaPadrao, with one kind for each code. A code added there needs
// its line here too, or the return gives edOutros, as it does for 99.
TEspecieDocumento EspecieRetornoPadrao(int codigo)
{
    switch (codigo) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
    }
}

// Bank 104 numbers its occurrences differently, so the two return tables must not be merged: 2 is
// a write-off here and a confirmed registration in OcorrenciaRetornoPadrao, and 6 is changed data
// here and a payment there.
TTipoOcorrencia OcorrenciaRetornoCaixa(int codigo)
{
    switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2: case 23: case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21: case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28: case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31: case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
    }
}

QString Inscricao(TTipoInscricao tipo) { return beCnab::CodigoInscricao(tipo, "01", "02", "03"); }

// The records are numbered in six digits: a file of more titles than that is refused whole, with
// the message of its first record past the numbering, before any record is written.
constexpr int kUltimaSequencia = 999999;

// A file needs two records more than it has titles: the header is record 1, the titles are 2 to n
// + 1 and the trailer is n + 2. The generators call this before they build the header, so that a
// file too long is refused without the work of building it.
void ConferirNumeracao(int quantidadeTitulos)
{
    // With 999997 titles the trailer is record 999999 and still fits; with 999998 it would be
    // 1000000, which needs a seventh digit.
    if (quantidadeTitulos + 2 <= kUltimaSequencia)
        return;
    // Just one too many: the trailer is the first that cannot be numbered.
    const int registro = quantidadeTitulos + 2 == kUltimaSequencia + 1 ? quantidadeTitulos + 2 : kUltimaSequencia + 1;
    // The number refused is 1000000, given both as the record and as the value that does not fit
    // columns 395 to 400.
    RecusarNumeracao(400, registro, 395, 400, QStringLiteral("sequência"), registro);
}

// Numbered from the count of titles, not from the size of Remessa, so it is right only while the
// generators write exactly one record per title after a single header.
QString Trailer(int quantidadeTitulos)
{
    return TRegistro(400, quantidadeTitulos + 2)
        .Literal(1, 1, QStringLiteral("9"))
        .Brancos(2, 394)
        .Num(395, 400, QStringLiteral("sequência"), quantidadeTitulos + 2)
        .Texto();
}

// The identity checks both readers make on the header, in their order.
void ConferirCabecalho(const TLinhasRetorno& Retorno, TbeCobranca* ACobranca, const QString& codigo,
                       const QString& nome, const QString& mensagemLayout)
{
    // The caller must have ruled out an empty return, since the first line is taken without a
    // test.
    const QString h = Retorno.first();
    // The kind of file is tested before the bank and the length, so that a wrong file is reported
    // for what it is and not merely as a line of the wrong size.
    if (!h.startsWith(kRetornoCobranca))
        throw Exception(ACobranca->NomeArquivo + mensagemLayout);
    // The position counts from zero, so this is columns 77 to 79. A header too short to reach them
    // yields a shorter text, which differs from the code and is refused here.
    if (h.mid(76, 3) != codigo)
        throw Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(codigo, nome));
    beCnab::ExigirTamanho(h.size(), 1, 400);
}

// These seven amounts stand in the same 13-column fields in both layouts. A column changed here
// changes both readers; a difference for one bank belongs in that bank's reader.
void ValoresRetorno(const TLeitor& r, TbeTitulo& t)
{
    t.ValorDocumento = r.Valor(153, 165);
    t.ValorDespesaCobranca = r.Valor(176, 188);
    t.ValorIOF = r.Valor(215, 227);
    t.ValorAbatimento = r.Valor(228, 240);
    t.ValorDesconto = r.Valor(241, 253);
    t.ValorMoraJuros = r.Valor(267, 279);
    t.ValorOutrosCreditos = r.Valor(280, 292, true);
}

// The beneficiary as each record of a return gives it (the account at the layout's columns), held
// once by the titles that give the same. Its columns are looked at again only when they change.
class TCedenteRetorno {
public:
    // The account runs from contaDe to contaAte, both included and counted from 1, and its check
    // digit is the column right after contaAte. The name comes from the file header because the
    // caller reads it once for all records. The last flag turns on the writing of CodigoCedente
    // and DigitoCodigoCedente: the shared layout asks for it, bank 104 does not.
    TCedenteRetorno(const QString& codigoBanco, const QString& nome, int contaDe, int contaAte, bool codigoDaConta)
        : nome_(nome), contaDe_(contaDe), contaAte_(contaAte), codigoDaConta_(codigoDaConta)
    {
        // Set once and not per record, since the readers check the bank in the header before they
        // create this object.
        cedente_.ContaBancaria->Banco.SetCodigo(codigoBanco);
    }

    // Compares the record with the one before it in two steps: first the raw columns as a block,
    // then, if these differ, field by field. Only the latest beneficiary is remembered, so records
    // in the order A, B, A go through the second step three times, while a run of the same one
    // does so once.
    const TParte<TbeCedente>& Ler(const TLeitor& r)
    {
        // One stretch holds all that is read below: registration type, document, branch, account
        // and check digit. For the shared layout it is columns 2 to 29, for bank 104 columns 2 to
        // 33. A field read from outside this stretch would go stale, as a change in it would not
        // be noticed.
        const QAnyStringView colunas = r.Vista(2, contaAte_ + 1);
        // Without lido_ the first record would be compared with a text that no record has given
        // yet.
        if (lido_ && beCnab::MesmoTexto(colunas_, colunas))
            return cedentes_;
        // A copy is needed here, because the view points into the current line and the comparison
        // is made with a later one.
        colunas_ = colunas.toString();
        const TTipoInscricao inscricao = beCnab::InscricaoLida(r.Vista(2, 3), "01", "02");
        const TbeContaBancaria& conta = std::as_const(cedente_).ContaBancaria;
        // Must be worked out before the next two lines overwrite both things it looks at. For the
        // first record it is true whatever the fields hold, so cedentes_ is set even if they equal
        // the defaults.
        bool mudou = !lido_ || cedente_.TipoInscricao != inscricao;
        lido_ = true;
        cedente_.TipoInscricao = inscricao;
        // The assignment with |= calls Atribuir each time; a short-circuiting || would skip the
        // later fields once one had changed.
        mudou |= beCnab::Atribuir(cedente_.Nome, nome_);
        mudou |= beCnab::Atribuir(cedente_.NumeroCPFCGC, r.Vista(4, 17));
        // The account is compared before it is written, so that a record with the same account
        // does not touch the object. When one of the three parts differs, all three are read
        // again.
        if (!beCnab::MesmoTexto(conta.CodigoAgencia, r.Vista(18, 21))
            || !beCnab::MesmoTexto(conta.NumeroConta, r.Vista(contaDe_, contaAte_))
            || !beCnab::MesmoTexto(conta.DigitoConta, r.Vista(contaAte_ + 1, contaAte_ + 1))) {
            cedente_.ContaBancaria->CodigoAgencia = r.Texto(18, 21);
            cedente_.ContaBancaria->NumeroConta = r.Texto(contaDe_, contaAte_);
            cedente_.ContaBancaria->DigitoConta = r.Texto(contaAte_ + 1, contaAte_ + 1);
            mudou = true;
        }
        if (codigoDaConta_) {
            mudou |= beCnab::Atribuir(cedente_.CodigoCedente, conta.NumeroConta);
            mudou |= beCnab::Atribuir(cedente_.DigitoCodigoCedente, conta.DigitoConta);
        }
        // The columns can differ while the fields do not: in the shared layout columns 22 and 23
        // lie inside the stretch but feed no field. In that case the titles go on receiving the
        // same part.
        if (mudou)
            cedentes_.Definir(cedente_);
        return cedentes_;
    }

private:
    // The working copy, updated field by field; titles receive cedentes_, which is set from it
    // only after a change.
    TbeCedente cedente_;
    TParte<TbeCedente> cedentes_;
    // colunas_ is the raw text of the columns last read in full, kept only for the comparison at
    // the top of Ler.
    QString nome_, colunas_;
    int contaDe_, contaAte_;
    bool codigoDaConta_;
    bool lido_ = false;
};

} // namespace

// ---- Banks 341 and 653 -------------------------------------------------------------------------

bool GerarRemessaPadrao(TbeCobranca* ACobranca, QStringList& Remessa, const QString& codigo, const QString& nome)
{
    // Emptied before the numbering check, so a file refused for its size leaves no records of an
    // earlier call behind.
    Remessa.clear();
    const TbeTituloList& titulos = ACobranca->Titulos();
    ConferirNumeracao(titulos.Count());
    // The header needs a title to take its data from, so the list must hold at least one.
    const TbeTitulo& primeiro = *titulos.GetItem(0);
    // The branch, account and name in the header are those of the first title. The later titles
    // are checked for their bank only, and each record carries its own beneficiary, so grouping
    // titles by account is up to the caller.
    const TbeContaBancaria& cp = primeiro.Cedente->ContaBancaria;
    // The column ranges follow one another without gap or overlap from 1 to 400, here and in the
    // title records. To widen a field, its neighbour has to give up the same number of columns.
    Remessa << TRegistro(400, 1)
                   .Literal(1, 11, QStringLiteral("01REMESSA01"))
                   .Alfa(12, 26, QStringLiteral("COBRANCA"))
                   .Num(27, 30, QStringLiteral("CodigoAgencia"), cp.CodigoAgencia)
                   .Literal(31, 32, QStringLiteral("00"))
                   .Num(33, 37, QStringLiteral("NumeroConta"), cp.NumeroConta)
                   .Alfa(38, 38, cp.DigitoConta)
                   .Brancos(39, 46)
                   .Alfa(47, 76, primeiro.Cedente->Nome)
                   .Num(77, 79, QStringLiteral("Banco.Codigo"), cp.Banco.Codigo())
                   .Alfa(80, 94, cp.Banco.Nome())
                   .Data(95, 100, ACobranca->DataArquivo)
                   .Brancos(101, 394)
                   .Literal(395, 400, QStringLiteral("000001"))
                   .Texto();
    for (int i = 0; i < titulos.Count(); ++i) {
        const TbeTitulo& t = *titulos.GetItem(i);
        // The first pass also confirms the header already written, as that took its bank code from
        // this same title.
        ExigirBanco(t, codigo, nome);
        const QString ocorrencia = OcorrenciaRemessaPadrao(t);
        const TbeContaBancaria& c = t.Cedente->ContaBancaria;
        const TbePessoa& s = t.Sacado;
        // The title at index 0 is record 2, after the header. The same number goes into columns
        // 395 to 400 below, and the two must stay equal.
        Remessa << TRegistro(400, i + 2)
                       .Literal(1, 1, QStringLiteral("1"))
                       .Num(2, 3, QStringLiteral("Cedente->TipoInscricao"), Inscricao(t.Cedente->TipoInscricao))
                       .Num(4, 17, QStringLiteral("Cedente->NumeroCPFCGC"), t.Cedente->NumeroCPFCGC)
                       .Num(18, 21, QStringLiteral("CodigoAgencia"), c.CodigoAgencia)
                       .Literal(22, 23, QStringLiteral("00"))
                       .Num(24, 28, QStringLiteral("NumeroConta"), c.NumeroConta)
                       .Alfa(29, 29, c.DigitoConta)
                       .Brancos(30, 37)
                       .Alfa(38, 62, t.SeuNumero)
                       .Num(63, 70, QStringLiteral("NossoNumero"), t.NossoNumero)
                       .Zeros(71, 83)
                       .Num(84, 86, QStringLiteral("Carteira"), t.Carteira)
                       .Brancos(87, 107)
                       .Literal(108, 108, QStringLiteral("I"))
                       .Literal(109, 110, ocorrencia)
                       .Alfa(111, 120, t.Remessa->NumeroDocumento)
                       .Data(121, 126, t.DataVencimento)
                       .Valor(127, 139, QStringLiteral("ValorDocumento"), t.ValorDocumento)
                       .Num(140, 142, QStringLiteral("Banco.Codigo"), c.Banco.Codigo())
                       .Zeros(143, 147)
                       .Literal(148, 149, EspecieRemessaPadrao(t.EspecieDocumento))
                       .Literal(150, 150,
                                t.Remessa->AceiteDocumento == adSim ? QStringLiteral("A") : QStringLiteral("N"))
                       .Data(151, 156, t.Remessa->DataDocumento)
                       .Brancos(157, 160)
                       .Valor(161, 173, QStringLiteral("ValorMoraJuros"), t.ValorMoraJuros)
                       .Data(174, 179, t.Remessa->DataDesconto)
                       .Valor(180, 192, QStringLiteral("ValorDesconto"), t.ValorDesconto)
                       .Valor(193, 205, QStringLiteral("ValorIOF"), t.ValorIOF)
                       .Valor(206, 218, QStringLiteral("ValorAbatimento"), t.ValorAbatimento)
                       .Num(219, 220, QStringLiteral("Sacado->TipoInscricao"), Inscricao(s.TipoInscricao))
                       .Num(221, 234, QStringLiteral("Sacado->NumeroCPFCGC"), s.NumeroCPFCGC)
                       .Alfa(235, 264, s.Nome)
                       .Brancos(265, 274)
                       .Alfa(275, 314, beCnab::EnderecoSacado(s))
                       .Alfa(315, 326, s.Endereco->Bairro)
                       .EsquerdaZeros(327, 334, s.Endereco->CEP)
                       .Alfa(335, 349, s.Endereco->Cidade)
                       .DireitaBrancos(350, 351, s.Endereco->Estado)
                       .Brancos(352, 394)
                       .Num(395, 400, QStringLiteral("sequência"), i + 2)
                       .Texto();
    }
    Remessa << Trailer(titulos.Count());
    return true;
}

// Old titles are dropped before the checks, so a return refused at the header leaves the list
// empty and not filled with titles of an earlier file.
bool LerRetornoPadrao(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno, const QString& codigo, const QString& nome)
{
    TbeTituloList& titulos = ACobranca->Titulos();
    titulos.Clear();
    // Has to come before ConferirCabecalho, which takes the first line without asking whether
    // there is one.
    if (Retorno.isEmpty())
        throw Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
    ConferirCabecalho(Retorno, ACobranca, codigo, nome, QStringLiteral(" não é um arquivo de retorno de cobrança"));
    const QString cabecalho = Retorno.first();
    const TLeitor h(cabecalho, 1);
    // The name is taken from the header once and handed to the cache below, which gives it to the
    // beneficiary of each record.
    const QString nomeCedente = h.Aparado(47, 76);
    ACobranca->DataArquivo = h.Data(95, 100);
    ACobranca->NumeroArquivo = h.Inteiro(109, 113, true);

    // Account in columns 24 to 28, so the check digit is read from 29.
    TCedenteRetorno cedente(codigo, nomeCedente, 24, 28, true);
    beCnab::TTextoRepetido carteira;
    beCnab::TDataRepetida credito;
    // Only a reservation from an estimate; how many titles are read is decided by the loop, not by
    // this number.
    titulos.SetCapacity(int(Retorno.Estimativa()));
    // Every line but the first and the last (the trailer).
    for (int i = 1; Retorno.Contem(i + 1); ++i) {
        const TVistaLinha linha = Retorno.Linha(i);
        // Lines of other types are passed over before the length test, so only the records that
        // become titles have to be 400 long.
        if (!linha.startsWith(QLatin1Char('1')))
            continue;
        // Placed before the reading because the columns below are fixed and go as far as 354. The
        // index counts from 0 and the line number in the message from 1, hence i + 1.
        beCnab::ExigirTamanho(linha.size(), i + 1, 400);
        const TLeitor r(linha, i + 1);
        titulos.Acrescentar([&](TbeTitulo& t) {
            t.Cedente = cedente.Ler(r);
            t.SeuNumero = r.Vista(38, 62);
            t.NossoNumero = r.Vista(63, 70);
            t.Carteira = carteira(r.Vista(83, 85));
            t.TipoOcorrencia = OcorrenciaRetornoPadrao(r.Inteiro(109, 110));
            // A blank field is settled here as edOutros and is not read as a number. A filled one
            // goes through the table: "01" gives edDuplicataMercantil.
            t.EspecieDocumento =
                r.Vista(174, 175, true).isEmpty() ? edOutros : EspecieRetornoPadrao(r.Inteiro(174, 175));
            ValoresRetorno(r, t);
            t.DataCredito = credito(r, 296, 301);
            t.Sacado.Nome = r.Vista(325, 354);
            // No registration type is read for the payer in this layout, so it is set outright.
            t.Sacado.TipoInscricao = tiOutro;
        });
    }
    return true;
}

// ---- Bank 104 ----------------------------------------------------------------------------------

bool GerarRemessaCaixa(TbeCobranca* ACobranca, QStringList& Remessa)
{
    Remessa.clear();
    const TbeTituloList& titulos = ACobranca->Titulos();
    ConferirNumeracao(titulos.Count());
    // As in the shared layout, the list must hold at least one title, which supplies the header.
    const TbeTitulo& primeiro = *titulos.GetItem(0);
    const TbeContaBancaria& cp = primeiro.Cedente->ContaBancaria;
    Remessa << TRegistro(400, 1)
                   .Literal(1, 11, QStringLiteral("01REMESSA01"))
                   .Alfa(12, 26, QStringLiteral("COBRANCA"))
                   .Num(27, 30, QStringLiteral("CodigoAgencia"), cp.CodigoAgencia)
                   .Num(31, 41, QStringLiteral("NumeroConta"), cp.NumeroConta)
                   .Alfa(42, 42, cp.DigitoConta)
                   .Brancos(43, 46)
                   .Alfa(47, 76, primeiro.Cedente->Nome)
                   .Num(77, 79, QStringLiteral("Banco.Codigo"), cp.Banco.Codigo())
                   .Alfa(80, 94, QStringLiteral("C ECON FEDERAL"))
                   .Data(95, 100, ACobranca->DataArquivo)
                   .Brancos(101, 389)
                   .Num(390, 394, QStringLiteral("NumeroArquivo"), ACobranca->NumeroArquivo)
                   .Literal(395, 400, QStringLiteral("000001"))
                   .Texto();
    for (int i = 0; i < titulos.Count(); ++i) {
        const TbeTitulo& t = *titulos.GetItem(i);
        ExigirBanco(t, kCodigoCaixa, kNomeCaixa);
        const TbeContaBancaria& c = t.Cedente->ContaBancaria;
        const TbePessoa& s = t.Sacado;
        // Several columns are constants here where the shared layout consults the title: the
        // occurrence in 109 and 110, the document kind in 148 and 149, the acceptance in 150 and
        // the amounts from 161 to 218. The tables of the shared layout therefore play no part, and
        // a title is not refused for its TipoOcorrencia.
        Remessa << TRegistro(400, i + 2)
                       .Literal(1, 1, QStringLiteral("1"))
                       .Num(2, 3, QStringLiteral("Cedente->TipoInscricao"), Inscricao(t.Cedente->TipoInscricao))
                       .Num(4, 17, QStringLiteral("Cedente->NumeroCPFCGC"), t.Cedente->NumeroCPFCGC)
                       .Num(18, 21, QStringLiteral("CodigoAgencia"), c.CodigoAgencia)
                       .Num(22, 32, QStringLiteral("NumeroConta"), c.NumeroConta)
                       .Alfa(33, 33, c.DigitoConta)
                       .Brancos(34, 35)
                       .Literal(36, 37, QStringLiteral("00"))
                       .Alfa(38, 62, t.SeuNumero)
                       .Num(63, 72, QStringLiteral("NossoNumero"), t.NossoNumero)
                       .Num(73, 73, QStringLiteral("DigitoNossoNumero"), t.DigitoNossoNumero())
                       .Brancos(74, 76)
                       .Alfa(77, 106, t.Remessa->Instrucoes.join(QStringLiteral("  ")))
                       .Num(107, 108, QStringLiteral("Carteira"), t.Carteira)
                       .Literal(109, 110, QStringLiteral("01"))
                       .Alfa(111, 120, t.SeuNumero)
                       .Data(121, 126, t.DataVencimento)
                       .Valor(127, 139, QStringLiteral("ValorDocumento"), t.ValorDocumento)
                       .Num(140, 142, QStringLiteral("Banco.Codigo"), c.Banco.Codigo())
                       .Zeros(143, 147)
                       .Literal(148, 149, QStringLiteral("09"))
                       .Literal(150, 150, QStringLiteral("N"))
                       .Data(151, 156, t.Remessa->DataDocumento)
                       .Brancos(157, 160)
                       .Zeros(161, 173)
                       .Zeros(174, 179)
                       .Zeros(180, 192)
                       .Zeros(193, 205)
                       .Zeros(206, 218)
                       .Num(219, 220, QStringLiteral("Sacado->TipoInscricao"), Inscricao(s.TipoInscricao))
                       .Num(221, 234, QStringLiteral("Sacado->NumeroCPFCGC"), s.NumeroCPFCGC)
                       .Alfa(235, 274, s.Nome)
                       .Alfa(275, 314, beCnab::EnderecoSacado(s))
                       .Alfa(315, 326, s.Endereco->Bairro)
                       .EsquerdaZeros(327, 334, s.Endereco->CEP)
                       .Alfa(335, 349, s.Endereco->Cidade)
                       .DireitaBrancos(350, 351, s.Endereco->Estado)
                       .Zeros(352, 357)
                       .Zeros(358, 367)
                       .Brancos(368, 389)
                       .Literal(390, 391, QStringLiteral("00"))
                       .Literal(392, 393, QStringLiteral("00"))
                       .Literal(394, 394, QStringLiteral("1"))
                       .Num(395, 400, QStringLiteral("sequência"), i + 2)
                       .Texto();
    }
    Remessa << Trailer(titulos.Count());
    return true;
}

bool LerRetornoCaixa(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno)
{
    TbeTituloList& titulos = ACobranca->Titulos();
    titulos.Clear();
    if (Retorno.isEmpty())
        throw Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
    const QString primeira = Retorno.first();
    // Tested before the content, unlike in the shared reader. LayoutArquivo is set before the
    // exception, so a caller that catches it can still see that the file was not taken as CNAB400.
    if (primeira.size() != 400) {
        ACobranca->LayoutArquivo = laOutro;
        throw Exception(QStringLiteral("Tamanho de registro diferente de 400 bytes. Tamanho = %1 bytes")
                            .arg(primeira.size()));
    }
    // Rests on the length alone: a file of 400 columns that ConferirCabecalho then refuses leaves
    // laCNAB400 behind.
    ACobranca->LayoutArquivo = laCNAB400;
    ConferirCabecalho(Retorno, ACobranca, kCodigoCaixa, kNomeCaixa,
                      QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
    const TLeitor h(primeira, 1);
    const QString nomeCedente = h.Aparado(47, 76);
    ACobranca->DataArquivo = h.Data(95, 100);
    // The file number stands in other columns than in the shared layout, which has it in 109 to
    // 113.
    ACobranca->NumeroArquivo = h.Inteiro(390, 394, true);

    // Account in columns 22 to 32 and check digit in 33. With false, the beneficiary code is not
    // filled from the account.
    TCedenteRetorno cedente(kCodigoCaixa, nomeCedente, 22, 32, false);
    beCnab::TTextoRepetido carteira, motivo;
    beCnab::TDataRepetida credito;
    titulos.SetCapacity(int(Retorno.Estimativa()));
    // Every line but the first and the last (the trailer).
    for (int i = 1; Retorno.Contem(i + 1); ++i) {
        // Same bounds as in LerRetornoPadrao: the loop ends when no line follows, so the last one
        // is not read as a title.
        const TVistaLinha linha = Retorno.Linha(i);
        if (!linha.startsWith(QLatin1Char('1')))
            continue;
        beCnab::ExigirTamanho(linha.size(), i + 1, 400);
        const TLeitor r(linha, i + 1);
        titulos.Acrescentar([&](TbeTitulo& t) {
            t.Cedente = cedente.Ler(r);
            t.SeuNumero = r.Vista(38, 62);
            t.NossoNumero = r.Vista(63, 72);
            // Three columns are read as a number, so leading zeros do not matter: "021" becomes
            // 21, which is toRetornoLiquidado.
            t.TipoOcorrencia = OcorrenciaRetornoCaixa(r.Inteiro(80, 82));
            // The same columns are kept as text, so a code that the table turns into
            // toRetornoOutrasOcorrencias can still be seen on the title.
            t.MotivoRejeicaoComando = motivo(r.Vista(80, 82));
            t.Carteira = carteira(r.Vista(107, 108));
            ValoresRetorno(r, t);
            t.DataCredito = credito(r, 294, 299);
            t.Sacado.Nome = r.Vista(325, 354);
        });
    }
    return true;
}

} // namespace korvel::beCnab400
