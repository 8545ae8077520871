-- The default IPI code of an entry nature: the oldest import's CFOP proposes it for the item.
ALTER TABLE KORVEL_MAT.NATUREZA_OPERACAO ADD (CST_PADRAO_IPI VARCHAR2(3));
