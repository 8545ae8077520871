-- The outgoing-invoice number series of each company, from which the forms that number an
-- invoice at its first print take the next number; the cooperative property's address and
-- registrations those forms print; the stock-ledger row of an item, which takes the number.

CREATE TABLE KORVEL_MAT.NOTA_SAIDA_SEQUENCIA (
  CODIGO_EMPRESA  NUMBER(4) NOT NULL,
  SEQUENCIA_NOTA  NUMBER(10) NOT NULL
);

ALTER TABLE KORVEL_COOP.PROPRIEDADE_RURAL ADD (
  BAIRRO              VARCHAR2(60),
  CIDADE              VARCHAR2(60),
  CEP                 VARCHAR2(8),
  UF                  VARCHAR2(2),
  CNPJ                VARCHAR2(14),
  INSCRICAO_ESTADUAL  VARCHAR2(20),
  INSCRICAO_PRODUTOR  VARCHAR2(20)
);

ALTER TABLE KORVEL_MAT.CONTA_CORRENTE_ESTOQUE ADD (DOCUMENTO NUMBER(12));

ALTER TABLE KORVEL_MAT.ITEM_ENTRADA ADD (SEQUENCIAL_MATERIAL NUMBER(12));
