/*
 * Fills a payment slip form from a title, copying bank, parties, dates, amounts and texts into
 * controls found by name. Executar drives one run: it checks the title's number, has the title
 * reformat the printed codes, builds the instruction lines, and then writes the sections one after
 * another. The results of these early steps stay in members that the section methods read, so the
 * order of the steps matters. Sections share the same methods, and a suffix added to each control
 * name selects the section. The form's variant and the bank code together decide the special
 * cases. A factory at the end picks the form class for a title.
 */
#include "boleto/slips/beBoletoPreencher.h"

#include "boleto/beCodigoBarra.h"
#include "boleto/slips/beBoleto021.h"
#include "boleto/slips/beBoleto104.h"
#include "boleto/slips/beBoleto5.h"
#include "boleto/slips/beBoleto5SemRegistro.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"

namespace korvel {

using namespace report;

namespace {

QString Data(TDateTime d) { return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }
QString Valor(double v) { return FormatFloat(QStringLiteral("#,##0.00"), v); }
// Zero and negative amounts give an empty box. The test is on the unrounded value, so 0.004 counts
// as positive and is still printed, with two decimals.
QString ValorPositivo(double v) { return v > 0 ? Valor(v) : QString(); }
QString Dinheiro(double v) { return QStringLiteral("R$ ") + Valor(v); }

// Eleven digit places for a person's CPF. The doubled backslashes are C++ escapes: the mask itself
// gets one backslash, which marks the point or dash after it as literal text.
const QString kMascaraCPF = QStringLiteral("!000\\.000\\.000\\-00;0; ");
// Fourteen digit places for a company's CNPJ, grouped 2, 3, 3, 4 and 2.
const QString kMascaraCNPJ = QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; ");

// Does one filling run for one title and one form. It keeps references to both, so they must
// outlive it; the functions below use it as a temporary within a single statement.
class Preenchedor {
public:
    // The variant, bank code and correspondent bank are read once here, and the special cases
    // below compare against these copies.
    Preenchedor(TbeTitulo& t, TBoletoForm& f)
        : t_(t), f_(f), v_(f.Variante()), banco_(t.Cedente->ContaBancaria->Banco.Codigo()),
          corr_(t.Cedente->ContaBancaria->BancoCorrespondente)
    {
    }

    // The number check comes before the first write to the form, so a title rejected there leaves
    // the form as it was. Steps 4 to 6 must precede the sections, which read a_, instrucoes_ and
    // nomeBanco_.
    void Executar()
    {
        const TbeContaBancaria& conta = t_.Cedente->ContaBancaria;
        const bool cnr = banco_ == QLatin1String("399") && t_.Remessa->CobrancaRegistrada == 0;
        // 1. agency and beneficiary code
        QString ag = conta.CodigoAgencia + "/" + t_.Cedente->CodigoCedente;
        // For bank 399 the beneficiary code stands alone, without "agency/". The general form does
        // this whether or not the collection is registered; the unregistered form does it only
        // when CobrancaRegistrada is 0.
        if ((v_ == vbGeral && banco_ == QLatin1String("399")) || (v_ == vbSemRegistro && cnr))
            ag = t_.Cedente->CodigoCedente;
        // 2. our-number check
        const QString nn = t_.NossoNumero;
        const QString erroNN = QStringLiteral("Nosso Número em branco ou Inválido (") + nn + QStringLiteral(")!");
        // Three ways to fail: an empty number and one that equals zero, such as "000", raise the
        // Portuguese message, while text that is not a number, such as "12A", raises
        // EConvertError.
        if (nn.isEmpty())
            throw Exception(erroNN);
        double valorNN = 0;
        if (!TryStrToFloat(nn, valorNN))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(nn));
        if (valorNN == 0)
            throw Exception(erroNN);
        // 3. our-number text
        QString nnTexto = nn;
        // The check digit is added only after the numeric test, because the dash would make the
        // text unreadable as a number. With number 123 and digit 4 the text becomes "123-4".
        if (conta.ImprimirDigitoBoleto == 1 && !(v_ == vbSemRegistro && cnr))
            nnTexto = nn + "-" + t_.DigitoNossoNumero();
        // 4. bank formatting
        a_.ag = ag;
        a_.nn = nnTexto;
        a_.cart = t_.Carteira;
        // The agency, number and portfolio go in as prepared above. The fields esp and uso are
        // still empty at this point, and nothing else in this class assigns them.
        t_.FormatarBoleto(a_.ag, a_.nn, a_.cart, a_.esp, a_.uso);
        // 5. instruction lines
        instrucoes_ = Instrucoes();
        // 6. report title; the first request for the bank's name
        nomeBanco_ = t_.Cedente->ContaBancaria->Banco.Nome();
        if (v_ == vbSemRegistro)
            f_.ReportTitle = QStringLiteral("Cobrança - ") + t_.Remessa->NumeroDocumento + " - " + nomeBanco_ +
                             QStringLiteral(" - Sacado: ") + t_.Sacado.Nome;
        else
            f_.ReportTitle = QStringLiteral(" Cobrança - ") + t_.Remessa->NumeroDocumento + "  " + nomeBanco_ +
                             QStringLiteral(" - Sacado: ") + t_.Sacado.Nome;
        // 7. delivery receipt
        f_.QRBandComprovanteEntrega->Enabled = t_.Remessa->ImprimeComprovanteEntrega != aNao;
        // A disabled band is skipped altogether, so its controls keep whatever they held before.
        // The registration sheet below works the same way.
        if (f_.QRBandComprovanteEntrega->Enabled)
            Entrega();
        // 8. payer's receipt
        Grade(QString());
        // 9. registration sheet
        f_.QRFichaRegistro->Enabled = t_.Remessa->ImprimeFichaRegistro != tNao;
        if (f_.QRFichaRegistro->Enabled)
            Grade(QStringLiteral("2"));
        // 10. compensation slip, its typed line and bar code
        Grade(QStringLiteral("3"));
        // These two use Label and Imagem directly, so a form without the controls raises an error
        // instead of printing a slip that cannot be paid by typing or scanning.
        f_.Label("txtLinhaDigitavel3")->Caption = CodigoBarra().LinhaDigitavel();
        f_.Imagem("imgCodigoBarras3")->Picture = CodigoBarra().Imagem();
    }

private:
    // Texts for the slip's boxes, set once in Executar and then only read, so each section shows
    // the same values.
    struct { QString ag, nn, cart, esp, uso; } a_;

    // Repeats the test made for the local cnr in Executar; change both together, or the codes and
    // the boxes will follow different rules.
    bool Cnr() const { return banco_ == QLatin1String("399") && t_.Remessa->CobrancaRegistrada == 0; }

    // Builds the bar code object on first use and keeps it for the rest of the run. The typed
    // line, the picture and the vb021 key therefore come from one object, and changes made to the
    // title after the first call do not rebuild it. The returned reference is valid while this
    // filler exists.
    const TbeCobCodBar& CodigoBarra()
    {
        if (!codigoBarra_)
            codigoBarra_ = t_.CodigoBarra();
        return *codigoBarra_;
    }

    // Silently skips a control the form does not have, which lets one routine serve forms with
    // different boxes. The price is that a misspelled name gives no error; use Label directly
    // where the control is required.
    void Set(const QString& nome, const QString& valor)
    {
        if (f_.Existe(nome))
            f_.Label(nome)->Caption = valor;
    }

    // Builds the list once for the grid sections. The order is part of the result: generated
    // lines, then the title's own instructions, then the assignment notice. Bank 329 on the
    // general form puts the title's own instructions first.
    QStringList Instrucoes() const
    {
        QStringList linhas;
        const bool regra329 = v_ == vbGeral && banco_ == QLatin1String("329");
        if (regra329)
            linhas << t_.Remessa->Instrucoes;
        // The generated lines appear only when this setting is 1, and each one needs a nonzero
        // date or amount of its own.
        if (t_.Remessa->GeraObsevacaoPadraoVariaveis == 1) {
            if (t_.Remessa->DataProtesto != 0)
                linhas << QStringLiteral("Protestar em ") + Data(t_.Remessa->DataProtesto);
            // This line always carries a date: when the rebate has none, the due date takes its
            // place. The discount and interest lines below simply drop the date part instead.
            if (t_.ValorAbatimento != 0)
                linhas << QStringLiteral("Conceder abatimento de ") + Dinheiro(t_.ValorAbatimento) +
                              QStringLiteral(" para pagamento até ") +
                              Data(t_.Remessa->DataAbatimento != 0 ? t_.Remessa->DataAbatimento : t_.DataVencimento);
            if (t_.ValorDesconto != 0) {
                QString l = QStringLiteral("Conceder desconto de ") + Dinheiro(t_.ValorDesconto);
                if (t_.Remessa->DataDesconto != 0)
                    l += QStringLiteral(" para pagamento até ") + Data(t_.Remessa->DataDesconto);
                linhas << l;
            }
            if (t_.ValorMoraJuros != 0) {
                QString l = QStringLiteral("Cobrar juros de ") + Dinheiro(t_.ValorMoraJuros) +
                            QStringLiteral(" por dia de atraso");
                if (t_.Remessa->DataMoraJuros != 0)
                    l += QStringLiteral(" para pagamento a partir de ") + Data(t_.Remessa->DataMoraJuros);
                linhas << l;
            }
        }
        if (!regra329)
            linhas << t_.Remessa->Instrucoes;
        // Correspondent 320 adds the beneficiary's name with CNPJ and the address. The warning not
        // to pay the beneficiary directly comes before them except on the unregistered form, so
        // that form gets two lines and the others three. The vb021 form gets none.
        if (corr_ == QLatin1String("320") && v_ != vb021) {
            const TbeEndereco& e = t_.Cedente->Endereco;
            if (v_ != vbSemRegistro)
                linhas << QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a ") +
                              t_.Cedente->Adicionais->RazaoSocial;
            linhas << t_.Cedente->Adicionais->RazaoSocial + QStringLiteral(" CNPJ: ") + t_.Cedente->NumeroCPFCGC;
            linhas << e.Rua + ", " + e.Numero + " - " + QString(e.CEP) + " " + e.Bairro + " " + e.Cidade + " " +
                          QString(e.Estado);
        }
        return linhas;
    }

    // B1: bank name or logo.
    void CaixaBanco(const QString& s)
    {
        // The caption is set first and may be cleared further down once a logo is shown.
        // LocalPagamento reads this caption, so this method must run before it in each section.
        TQRLabel* nome = f_.Label("txtNomeBanco" + s);
        nome->Caption = nomeBanco_;
        // Switches off each logo of the section first, so a form filled earlier for another bank
        // does not show two pictures.
        for (const TLogoBanco& l : f_.Logos())
            f_.Imagem(f_.NomeLogo(l.Banco, s))->Enabled = false;
        // The vb021 form asks for logo 021 whatever the title's bank is. An empty name means there
        // is no logo, and the bank's name is then printed as text.
        QString logo = f_.NomeLogo(v_ == vb021 ? QStringLiteral("021") : banco_, s);
        if (!logo.isEmpty()) {
            f_.Imagem(logo)->Enabled = true;
            // For these two banks the name stays visible with the logo, except on the vb104 and
            // vb021 forms. Its bottom edge is set at 30: a label 12 high gets Top 18.
            const bool mantemNome = banco_ == QLatin1String("399") || banco_ == QLatin1String("356");
            if (!mantemNome || v_ == vb104 || v_ == vb021)
                nome->Caption.clear();
            else  // the name stays under the logo
                nome->Top = 30 - nome->Height;
        } else {
            // Later tests override earlier ones. The size is 8 for bank 004 and 10 otherwise, 15
            // for bank 033 on the unregistered form, and 10 on the vb104 form whatever the bank.
            int pontos = banco_ == QLatin1String("004") ? 8 : 10;
            if (v_ == vbSemRegistro && banco_ == QLatin1String("033"))
                pontos = 15;
            if (v_ == vb104)
                pontos = 10;
            nome->Font.setBold(true);
            nome->Font.setPointSize(pontos);
        }
    }

    // B2: bank code and check digit.
    QString CodigoBanco() const
    {
        // Joins the code and the account's digit, so 341 with digit 7 gives "341-7". The vb104 and
        // vb021 forms use this form for any bank; the others first try the fixed texts below.
        const QString padrao = banco_ + "-" + t_.Cedente->ContaBancaria->Banco.Digito();
        if (v_ == vb104 || v_ == vb021)
            return padrao;
        // Bank 237 gets a fixed text only with correspondent 229 or 707. With any other
        // correspondent it falls through to the usual code and digit.
        if (banco_ == QLatin1String("237") && corr_ == QLatin1String("229"))
            return QStringLiteral("237-2");
        if (banco_ == QLatin1String("094"))
            return QStringLiteral("094-1");
        if (banco_ == QLatin1String("237") && corr_ == QLatin1String("707"))
            return QStringLiteral("237-4");
        if (banco_ == QLatin1String("748"))
            return QStringLiteral("748-X");
        if (banco_ == QLatin1String("329"))
            return QStringLiteral("329-8");
        return padrao;
    }

    // B3: place of payment, heading and value.
    void LocalPagamento(const QString& s)
    {
        QString titulo;
        // The form variant is tested before the bank, so the bank's own headings are reached only
        // on the general and unregistered forms.
        if (v_ == vb104) {
            titulo = QStringLiteral("Local de Pagamento");
        } else if (v_ == vb021) {
            titulo = s == QLatin1String("Entrega")
                         ? QStringLiteral("Local de Pagamento")
                         : QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)");
        } else if (banco_ == QLatin1String("341")) {
            titulo = QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
        } else if (banco_ == QLatin1String("399")) {
            titulo = QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
        } else if (banco_ == QLatin1String("409")) {
            titulo = QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
        } else if (banco_ == QLatin1String("001") || banco_ == QLatin1String("329") ||
                   (banco_ == QLatin1String("237") && (corr_ == QLatin1String("229") || corr_ == QLatin1String("707")))) {
            titulo = QStringLiteral("Local de Pagamento");
        } else {
            // The heading takes the bank name from the caption CaixaBanco left in this section,
            // not from nomeBanco_, so it is empty where a logo has replaced the name.
            titulo = QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") +
                     f_.Label("txtNomeBanco" + s)->Caption + ")";
        }
        f_.Label("lblLocalPagamento" + s)->Caption = titulo;
        TQRLabel* valor = f_.Label("txtLocalPagamento" + s);
        const bool geral = v_ == vbGeral || v_ == vbSemRegistro;
        const QString& local = std::as_const(t_).Remessa->LocalPagamento;
        // The place of payment is printed in capitals, except for bank 409 on the general and
        // unregistered forms, which keeps the text as typed.
        valor->Caption = geral && banco_ == QLatin1String("409") ? local : local.toUpper();
        // The vb104 form keeps its own font size. Setting the size in both other cases restores 8
        // after a bank 001 title has used 7.
        if (v_ != vb104)
            valor->Font.setPointSize(geral && banco_ == QLatin1String("001") ? 7 : 8);
    }

    QString NomeCedente(const QString& s) const
    {
        // The first matching rule wins. On the vb021 form only section "2" goes past the plain
        // name. Correspondent 707 is tested before the CNPJ rule, so such a title gets that suffix
        // and no CNPJ, even on the unregistered form.
        QString nome = t_.Cedente->Nome.toUpper();
        if (v_ == vb021 && s != QLatin1String("2"))
            return nome;
        if (corr_ == QLatin1String("707"))
            return nome + QStringLiteral(" / BANCO DAYCOVAL S.A");
        // The CNPJ is added for the unregistered form or correspondent 637, but not on the
        // delivery receipt and not when the number is empty.
        const bool cnpj = v_ == vbSemRegistro || corr_ == QLatin1String("637");
        if (cnpj && s != QLatin1String("Entrega") && !t_.Cedente->NumeroCPFCGC.isEmpty())
            return nome + QStringLiteral("      CNPJ: ") + t_.Cedente->NumeroCPFCGC;
        return nome;
    }

    // B4: beneficiary name and address, and where they stand.
    void Cedente(const QString& s)
    {
        f_.Label("txtNomeCedente" + s)->Caption = NomeCedente(s);
        // This form has separate address controls in place of the movable ones, so it returns
        // before the positioning below.
        if (v_ == vbSemRegistro) {
            f_.Label("txtCedenteRuaNumeroComplementoBairro" + s)->Caption = t_.Cedente->Endereco->Rua;
            f_.Label("txtCedenteCEPEstado" + s)->Caption = t_.Cedente->Endereco->Complemento;
            return;
        }
        struct Pos { int nomeL, nomeT, endT, legT, semL, semT, semLegT; };
        // The first four numbers apply with an address, the last three without. On the payer's
        // receipt the name stands at 48,61 with the address at 74 and the caption at 63; without
        // an address the name moves to 8,71 and the caption to 61.
        const Pos p = s.isEmpty() ? Pos{48, 61, 74, 63, 8, 71, 61}
                      : s == QLatin1String("2") ? Pos{48, 59, 72, 61, 8, 68, 59}
                                                : Pos{48, 63, 76, 65, 8, 72, 61};
        TQRLabel* nome = f_.Label("txtNomeCedente" + s);
        TQRLabel* end = f_.Label("txtEnderecoCedente" + s);
        TQRLabel* leg = f_.Label("lblNomeCedente" + s);
        const bool comEndereco =
            !t_.Cedente->Adicionais->EnderecoCedente.isEmpty() && !(v_ == vb021 && s == QLatin1String("3"));
        // Both branches set the text, the visibility and the positions, so a form used again does
        // not keep the layout of the previous title.
        if (comEndereco) {
            end->Caption = t_.Cedente->Adicionais->EnderecoCedente;
            end->Font.setPointSize(5);
            end->Enabled = true;
            nome->Left = p.nomeL;
            nome->Top = p.nomeT;
            end->Top = p.endT;
            leg->Top = p.legT;
        } else {
            end->Caption.clear();
            end->Enabled = false;
            nome->Left = p.semL;
            nome->Top = p.semT;
            leg->Top = p.semLegT;
        }
    }

    // B5: payer and guarantor.
    void Sacado(const QString& s)
    {
        const TbePessoa& sac = t_.Sacado;
        const TbeEndereco& e = sac.Endereco;
        Set("txtSacadoNome" + s, sac.Nome.toUpper());
        Set("txtSacadoRuaNumeroComplemento" + s, (e.Rua + ", " + e.Numero + "   " + e.Complemento).toUpper());
        Set("txtSacadoCEPBairroCidadeEstado" + s,
            (FormatarMascara(QStringLiteral("00000-000;0; "), e.CEP) + "    " + e.Bairro + "    " + e.Cidade + "    " +
             QString(e.Estado)).toUpper());
        // When the payer is marked as neither a person nor a company, the number is printed as
        // stored, with no label or mask.
        QString doc = sac.NumeroCPFCGC;
        if (sac.TipoInscricao == tiPessoaFisica)
            doc = QStringLiteral("CPF: ") + FormatarMascara(kMascaraCPF, sac.NumeroCPFCGC);
        else if (sac.TipoInscricao == tiPessoaJuridica)
            doc = QStringLiteral("CNPJ: ") + FormatarMascara(kMascaraCNPJ, sac.NumeroCPFCGC);
        Set("txtSacadoCPFCGC" + s, doc);
        // The guarantor's name box stands for the whole group: a section without it leaves the
        // caption and document number alone too.
        if (!f_.Existe("txtSacadoAvalistaNome" + s))
            return;
        const TbePessoa& av = t_.Remessa->SacadoAvalista;
        if (!av.Nome.isEmpty()) {
            Set("lblSacadoAvalista" + s, QStringLiteral("Sacador / Avalista "));
            Set("txtSacadoAvalistaNome" + s, av.Nome.toUpper());
            Set("txtSacadoAvalistaCPFCGC" + s, QStringLiteral("CNPJ: ") + FormatarMascara(kMascaraCNPJ, av.NumeroCPFCGC));
        } else {
            // Without a guarantor the caption is emptied as well, so no heading is left above an
            // empty box.
            Set("lblSacadoAvalista" + s, QString());
            Set("txtSacadoAvalistaNome" + s, QString());
            Set("txtSacadoAvalistaCPFCGC" + s, QString());
        }
    }

    // Writes its own shorter set of boxes instead of using Grade, with no instructions, guarantor
    // or moving of the beneficiary's name.
    void Entrega()
    {
        const QString s = QStringLiteral("Entrega");
        CaixaBanco(s);
        f_.Label("txtCodigoBanco" + s)->Caption = CodigoBanco();
        Set("txtNomeCedente" + s, NomeCedente(s));
        Set("txtAgenciaCodigoCedente" + s, a_.ag);
        Set("txtSacadoNome" + s, t_.Sacado.Nome.toUpper());
        Set("txtNossoNumero" + s, a_.nn);
        Set("txtDataVencimento" + s, Data(t_.DataVencimento));
        Set("txtNumeroDocumento" + s, t_.Remessa->NumeroDocumento);
        Set("txtEspecieMoeda" + s, EspecieMoeda());
        Set("txtValorDocumento" + s, Valor(t_.ValorDocumento));
        LocalPagamento(s);
        // The processing date comes from DataAtualBoleto and not from a date of the title.
        Set("txtDataProcessamento" + s, FormatDateTime(QStringLiteral("dd/mm/yyyy"), ToDateTime(DataAtualBoleto())));
    }

    QString EspecieMoeda() const
    {
        return (v_ == vbGeral || v_ == vbSemRegistro) && banco_ == QLatin1String("399") ? QStringLiteral("REAL")
                                                                                        : QStringLiteral("R$");
    }

    // The payer's receipt (""), the registration sheet ("2") and the compensation slip ("3").
    void Grade(const QString& s)
    {
        const bool geral = v_ == vbGeral || v_ == vbSemRegistro;
        // Must come before LocalPagamento, which may read the bank name caption set here.
        CaixaBanco(s);
        f_.Label("txtCodigoBanco" + s)->Caption = CodigoBanco();
        LocalPagamento(s);
        Set("txtDataVencimento" + s, Data(t_.DataVencimento));
        Cedente(s);
        Set("txtAgenciaCodigoCedente" + s, a_.ag);
        Set("txtDataDocumento" + s, Data(t_.Remessa->DataDocumento));
        Set("txtNumeroDocumento" + s, t_.Remessa->NumeroDocumento);
        Set("txtEspecieDocumento" + s, v_ == vbGeral && banco_ == QLatin1String("399") ? QStringLiteral("PD") : a_.esp);
        Set("txtAceite" + s, t_.Remessa->AceiteDocumento == adSim ? QStringLiteral("S") : QStringLiteral("N"));
        Set("txtDataProcessamento" + s,
            FormatDateTime(QStringLiteral("dd/mm/yyyy"), ToDateTime(DataAtualBoleto())));
        // Blanks boxes filled just above, so it has to stay after them. It applies only to
        // unregistered bank 399 titles on the unregistered form.
        if (v_ == vbSemRegistro && Cnr()) {
            Set("txtEspecieDocumento" + s, QString());
            Set("txtAceite" + s, QString());
            Set("txtDataProcessamento" + s, QString());
        }
        Set("txtNossoNumero" + s, a_.nn);
        Set("txtUsoBanco" + s, a_.uso);
        // The registration sheet spells this control "txtCip2", unlike "txtCIP" and "txtCIP3".
        // Since Set ignores unknown names, a uniform spelling would leave the box unfilled without
        // an error.
        Set(s == QLatin1String("2") ? QStringLiteral("txtCip2") : "txtCIP" + s, t_.Cedente->ContaBancaria->CIP);
        // The comparison uses the portfolio as it stands after FormatarBoleto, not the title's raw
        // Carteira.
        const bool rcr = geral && banco_ == QLatin1String("033") && a_.cart == QLatin1String("101");
        Set("txtCarteira" + s, rcr ? QStringLiteral("RCR") : a_.cart);
        Set("txtEspecieMoeda" + s, EspecieMoeda());
        Set("txtQuantidadeMoeda" + s, QString());
        Set("txtValorMoeda" + s, QString());
        Set("txtValorDocumento" + s, Valor(t_.ValorDocumento));
        // B8
        QString instr;
        // Only an exact "S" names the guarantor as responsible; an empty or any other value names
        // the beneficiary.
        const bool avalista = t_.Cedente->ContaBancaria->BoletoResponsabilidade == QLatin1String("S");
        if (v_ == vb104)
            instr = avalista ? (s == QLatin1String("2")
                                    ? QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                    : QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"))
                             : QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)");
        else
            instr = avalista ? QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)")
                             : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
        Set("lblInstrucoes" + s, instr);
        f_.Memo("txtInstrucoes" + s)->Lines = instrucoes_;
        // B6
        Set("txtValorDescontoAbatimento" + s, ValorPositivo(t_.Remessa->DescontoAbatimento));
        Set("txtValorDescontoAbatimentoB" + s, QString());
        Set("txtValorMoraMulta" + s, QString());
        Set("txtValorMoraMultaB" + s, ValorPositivo(t_.ValorOutrosCreditos));
        Set("txtValorCobrado" + s, ValorPositivo(t_.Remessa->ValorCobrado));
        // Unregistered titles of bank 341 on the general form lose the portfolio, three amounts
        // and two box captions. This must follow the assignments above, which would otherwise fill
        // the boxes again.
        if (v_ == vbGeral && banco_ == QLatin1String("341") && t_.Remessa->CobrancaRegistrada == 0) {
            for (const char* n : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorMoraMultaB", "txtValorCobrado",
                                  "lblValorDescontoAbatimentoB", "lblValorMoraMultaB"})
                Set(QString::fromLatin1(n) + s, QString());
        }
        Sacado(s);
        // Repeats the formatted number, except for unregistered bank 399 titles on the general and
        // unregistered forms, where the box stays empty.
        Set("txtCodigoBaixa" + s, geral && Cnr() ? QString() : a_.nn);
        if (v_ == vbSemRegistro)
            Set(s.isEmpty() ? QStringLiteral("txtParcela") : "txtParcela" + s, t_.Remessa->Parcela);
        if (v_ == vb021) {
            CodigoBarra();  // reading the bar code stores the key shown here
            // On the payer's receipt this control ends in "1" although the section's suffix is
            // empty, giving txtChaveASBACE1, then 2 and 3.
            const QString n = QStringLiteral("txtChaveASBACE") + (s.isEmpty() ? QStringLiteral("1") : s);
            Set(n, QStringLiteral("CHAVE ASBACE: ") + t_.Remessa->ChaveASBACE);
        }
        if (s.isEmpty())
            LinhaDigitavelRecibo();
    }

    // B7: the payer's receipt header.
    void LinhaDigitavelRecibo()
    {
        // On this form the typed line goes to a control ending in "4", with no heading to switch.
        // The unregistered form gets no typed line in this section.
        if (v_ == vb104) {
            Set("txtLinhaDigitavel4", CodigoBarra().LinhaDigitavel());
            return;
        }
        if (v_ == vbSemRegistro)
            return;
        TQRLabel* linha = f_.Label("txtLinhaDigitavel");
        TQRLabel* titulo = f_.Label("lblReciboSacado");
        TQRLabel* pequeno = f_.Label("lblReciboPagador");
        // With the setting at "1" the typed line replaces the large heading and a small one is
        // shown; any other value does the reverse. Each branch sets all three labels, so refilling
        // a form leaves nothing from the other choice.
        if (t_.Cedente->LinhaDigitavelRecibPagador == QLatin1String("1")) {
            linha->Caption = CodigoBarra().LinhaDigitavel();
            linha->Enabled = true;
            titulo->Enabled = false;
            pequeno->Caption = QStringLiteral("Recibo Pagador");
            pequeno->Enabled = true;
        } else {
            linha->Caption.clear();
            linha->Enabled = false;
            titulo->Caption = QStringLiteral("Recibo do Pagador");
            titulo->Enabled = true;
            pequeno->Caption.clear();
            pequeno->Enabled = false;
        }
    }

    TbeTitulo& t_;
    TBoletoForm& f_;
    TVarianteBoleto v_;
    // Unlike the two codes, nomeBanco_ is empty until Executar asks for it just before the report
    // title.
    QString banco_, corr_, nomeBanco_;
    QStringList instrucoes_;
    // Null until CodigoBarra is first called.
    std::unique_ptr<TbeCobCodBar> codigoBarra_;
};

} // namespace

void PreencherBoleto(TbeTitulo& titulo, TBoleto& form) { Preenchedor(titulo, form).Executar(); }
void PreencherBoletoSemRegistro(TbeTitulo& titulo, TBoletoSemRegistro& form) { Preenchedor(titulo, form).Executar(); }
void PreencherBoleto104(TbeTitulo& titulo, TBoleto104& form) { Preenchedor(titulo, form).Executar(); }
void PreencherBoleto021(TbeTitulo& titulo, TBoleto021& form) { Preenchedor(titulo, form).Executar(); }

// Picks the form class by bank. The registration test applies to bank 399 alone: a registered
// title of that bank gets the general TBoleto, as does any bank not listed here. The caller owns
// the form, which is still unfilled.
std::unique_ptr<TBoletoForm> CriarFormularioBoleto(const TbeTitulo& titulo)
{
    const QString banco = titulo.Cedente->ContaBancaria->Banco.Codigo();
    if (banco == QLatin1String("399") && titulo.Remessa->CobrancaRegistrada == 0)
        return std::make_unique<TBoletoSemRegistro>();
    if (banco == QLatin1String("104"))
        return std::make_unique<TBoleto104>();
    if (banco == QLatin1String("021"))
        return std::make_unique<TBoleto021>();
    return std::make_unique<TBoleto>();
}

// Takes the base class, so it can fill whatever CriarFormularioBoleto returns; the filler learns
// the layout from the form's Variante.
void PreencherFormulario(TbeTitulo& titulo, TBoletoForm& form)
{
    Preenchedor(titulo, form).Executar();
}

} // namespace korvel
