-- Secondary indexes of the market data, made after the rows are loaded (a bulk load is faster without
-- them). Screening and the request road select one day across all codes.

CREATE INDEX [IX_sysdbase_日期] ON [dbo].[sysdbase] ([日期])
GO
CREATE INDEX [IX_sysdbasere_日期] ON [dbo].[sysdbasere] ([日期])
GO
CREATE INDEX [IX_sysdbasere2_日期] ON [dbo].[sysdbasere2] ([日期])
GO
CREATE INDEX [IX_systech_日期] ON [dbo].[systech] ([日期])
GO
CREATE INDEX [IX_sysdade_日期] ON [dbo].[sysdade] ([日期])
GO
CREATE INDEX [IX_sysdfasion_日期] ON [dbo].[sysdfasion] ([日期])
GO
CREATE INDEX [IX_systone_日期] ON [dbo].[systone] ([日期])
GO
CREATE INDEX [IX_systine_日期] ON [dbo].[systine] ([日期])
GO
