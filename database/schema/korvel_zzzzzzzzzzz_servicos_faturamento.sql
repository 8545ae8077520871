-- The sales side's services around the billing of a romaneio: the customers' credit service
-- (Supplier Pay) and its history, the billing dates the main screen works with, and the purchased
-- units whose retained ICMS-ST an outgoing invoice consumed.

-- How a customer's credit is analysed; form 2 goes through Supplier Pay.
CREATE TABLE KORVEL_FIN.TIPO_ANALISE_CREDITO (
  ID_TIPO_ANALISE_CREDITO  NUMBER(10) NOT NULL,
  DESCRICAO                VARCHAR2(100),
  FORMA_ANALISE_CREDITO    NUMBER(2),
  SUPPLIER_ENVIO_NFE_FSDA  NUMBER(1) DEFAULT 0,
  CONSTRAINT PK_TIPO_ANALISE_CREDITO PRIMARY KEY (ID_TIPO_ANALISE_CREDITO)
);

ALTER TABLE KORVEL_FIN.CLIENTE ADD (ID_TIPO_ANALISE_CREDITO NUMBER(10));

-- When the credit service confirmed the cancellation of an invoice's billing.
ALTER TABLE KORVEL_MAT.NOTA_SAIDA ADD (SUPPLIER_PAY_DATA_CANCELADA DATE);

-- Every call the credit service answered, as the database side records it.
CREATE TABLE KORVEL_VEN.SUPPLIER_PAY_HISTORICO (
  ID_SUPPLIER_PAY_HISTORICO  NUMBER(12) NOT NULL,
  ID_NOTA_FISCAL             NUMBER(12),
  OPERACAO                   VARCHAR2(40),
  DATA                       DATE,
  STATUS_HTTP                NUMBER(4),
  RESPOSTA                   VARCHAR2(4000),
  CONSTRAINT PK_SUPPLIER_PAY_HISTORICO PRIMARY KEY (ID_SUPPLIER_PAY_HISTORICO)
);

CREATE SEQUENCE KORVEL_VEN.SQ_SUPPLIER_PAY_HISTORICO START WITH 1 INCREMENT BY 1 NOCACHE;

-- The billing dates of a company: 'P' prepared (not opened yet), 'F' closed, any other state open.
CREATE TABLE KORVEL_FIS.CONTROLE_DATA_FATURAMENTO (
  DATA_FATURAMENTO  DATE NOT NULL,
  CODIGO_EMPRESA    NUMBER(4) NOT NULL,
  SITUACAO          VARCHAR2(1),
  CONSTRAINT PK_CONTROLE_DATA_FATURAMENTO PRIMARY KEY (DATA_FATURAMENTO, CODIGO_EMPRESA)
);

-- The purchased item (invoice and material) whose retained ICMS-ST an outgoing invoice used, the
-- units it used and those still available to the next invoices.
ALTER TABLE KORVEL_VEN.CONTROLE_ICMSST_RETIDO ADD (
  SEQUENCIAL_NOTA_ENTRADA  NUMBER(12),
  CODIGO_MATERIAL          NUMBER(10),
  UNIDADES_UTILIZADAS      NUMBER(15,4),
  UNIDADES_DISPONIVEIS     NUMBER(15,4)
);

-- The papers of a billed invoice: whether the romaneio is distributed ('C' by the customer), the
-- invoice's own charge species, the day its signed delivery stub came back, the pallets it left
-- on, and after how many days a missing stub is listed at the next billing.
ALTER TABLE KORVEL_VEN.ROMANEIO ADD (DISTRIBUIR VARCHAR2(1));
ALTER TABLE KORVEL_MAT.NOTA_SAIDA ADD (
  ID_ESPECIE_COBRANCA   NUMBER(10),
  DATA_RETORNO_CANHOTO  DATE,
  QUANTIDADE_PALLET     NUMBER(6)
);
ALTER TABLE KORVEL_VEN.PARAMETROS ADD (
  CANHOTO_PENDENTE_DIAS         NUMBER(4),
  IMPRIME_CANHOTO_PENDENTE_FAT  NUMBER(1) DEFAULT 0
);
