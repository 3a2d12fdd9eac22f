-- Secondary indexes of the market data, made after the rows are loaded (a bulk load is faster without
-- them). Screening and the request road select one day, month, quarter or year across all codes, and look
-- up the newest period up to a date and the list of periods.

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
CREATE INDEX [IX_sysmian_年月] ON [dbo].[sysmian] ([年月])
GO
CREATE INDEX [IX_sysfine_年月] ON [dbo].[sysfine] ([年月])
GO
CREATE INDEX [IX_sysgfld_年季] ON [dbo].[sysgfld] ([年季])
GO
CREATE INDEX [IX_sysm014_年度] ON [dbo].[sysm014] ([年度])
GO
CREATE INDEX [IX_sysm050_年月] ON [dbo].[sysm050] ([年月])
GO
CREATE INDEX [IX_sysm255_年月] ON [dbo].[sysm255] ([年月])
GO
