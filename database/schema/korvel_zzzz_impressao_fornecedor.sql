-- What the supplier-register dot-matrix forms read besides the others: the product's fiscal
-- classification and its code, and the sales parameters that number the invoices and choose
-- the mark of a form.

ALTER TABLE KORVEL_FIS.CLASSIFICACAO_FISCAL ADD (CODIGO_CLASSIFICACAO VARCHAR2(10));

CREATE TABLE KORVEL_VEN.PRODUTO (
  CODIGO_MATERIAL          NUMBER(10) NOT NULL,
  ID_CLASSIFICACAO_FISCAL  NUMBER(10),
  CONSTRAINT PK_PRODUTO_VEN PRIMARY KEY (CODIGO_MATERIAL)
);

ALTER TABLE KORVEL_VEN.PARAMETROS ADD (
  CONTROLA_NUMERACAO_NOTA  NUMBER(1) DEFAULT 0,
  ESPECIE                  VARCHAR2(10),
  SERIE                    VARCHAR2(3),
  IMPRIME_TIPO_NOTA        NUMBER(2)
);
