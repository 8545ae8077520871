-- Service invoices (NFS-e): what the request block of a city hall's layout reads beyond the NF-e.
-- The service activity the city hall taxes the invoice under.
ALTER TABLE KORVEL_MAT.NOTA_SAIDA ADD (CODIGO_ATIVIDADE_SERVICO VARCHAR2(20));

-- The service's tax rates: ISSQN and the federal taxes withheld on its total.
ALTER TABLE KORVEL_NFE.ITEM_NOTA ADD (
  ALIQUOTA_ISSQN  NUMBER(7,4),
  ALIQUOTA_CSLL   NUMBER(7,4),
  ALIQUOTA_IR     NUMBER(7,4),
  ALIQUOTA_INSS   NUMBER(7,4)
);

-- The customer's registration at its city hall.
ALTER TABLE KORVEL_FIN.CLIENTE ADD (INSCRICAO_MUNICIPAL VARCHAR2(20));
