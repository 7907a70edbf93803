-- Neovim, headless, as the language server's client through
-- editors/nvim/pellux.lua: the diagnostics of a file with an error and a
-- warning, a jump to a definition, a hover, and new settings; then a file
-- of the extended language that INCLUDEs another. Every wait
-- polls for the state it needs with a bound and fails saying what it
-- waited for. The environment names the server, the repository and the
-- file (see editor_nvim.py).
local server = os.getenv('PELLUX_LSP')
local repo = os.getenv('PELLUX_REPO')
local source = os.getenv('PELLUX_SOURCE')
local includer = os.getenv('PELLUX_INCLUDER')
local bound_ms = 30000

local function fail(what)
  io.stderr:write('FAIL: ' .. what .. '\n')
  vim.cmd('cquit 1')
end

local function check(ok, what)
  if not ok then
    fail(what)
  end
end

local function await(what, condition)
  if not vim.wait(bound_ms, condition, 10) then
    fail('no ' .. what .. ' within ' .. bound_ms / 1000 .. ' s')
  end
end

vim.opt.runtimepath:prepend(repo .. '/editors/vim')
package.path = repo .. '/editors/nvim/?.lua;' .. package.path
vim.cmd('filetype on')
local pellux = require('pellux')
pellux.setup({ cmd = { server }, settings = { warnings = true } })
vim.cmd('edit ' .. vim.fn.fnameescape(source))
local buffer = vim.api.nvim_get_current_buf()
check(vim.bo.filetype == 'pellux', 'file type ' .. vim.bo.filetype .. ', not pellux')

-- Line 2 holds an undefined operand, line 3 a warning (0-based 1 and 2).
await('diagnostics', function()
  return #vim.diagnostic.get(buffer) == 2
end)
local diagnostics = vim.diagnostic.get(buffer)
table.sort(diagnostics, function(a, b)
  return a.lnum < b.lnum
end)
local error, warning = diagnostics[1], diagnostics[2]
check(error.lnum == 1 and error.col == 16 and error.end_col == 23,
  'error at ' .. error.lnum .. ':' .. error.col .. '-' .. error.end_col .. ', not over NOWHERE (1:16-23)')
check(error.severity == vim.diagnostic.severity.ERROR, 'error of severity ' .. error.severity)
check(error.message == 'Unknown operand type [NOWHERE]', 'error message ' .. error.message)
check(error.source == 'pellux', 'error source ' .. tostring(error.source))
check(warning.lnum == 2 and warning.severity == vim.diagnostic.severity.WARN,
  'warning at ' .. warning.lnum .. ' of severity ' .. warning.severity)
check(warning.code == 'ignored-text', 'warning code ' .. tostring(warning.code))

-- The START of "JMP START" goes to its definition on line 2.
vim.api.nvim_win_set_cursor(0, { 4, 17 })
vim.lsp.buf.definition()
await('jump to the definition of START', function()
  local at = vim.api.nvim_win_get_cursor(0)
  return at[1] == 2 and at[2] == 0
end)

-- The hover on START shows its value in a floating window.
local function floating_text()
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= '' then
      local lines = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(window), 0, -1, false)
      return table.concat(lines, '\n')
    end
  end
  return nil
end
vim.api.nvim_win_set_cursor(0, { 4, 17 })
vim.lsp.buf.hover()
await('hover window', function()
  return floating_text() ~= nil
end)
local hover = floating_text()
check(hover:find('START = 0100H (256)', 1, true) ~= nil, 'hover text: ' .. hover)

-- Without warnings the server publishes the error alone.
check(pellux.configure({ warnings = false }), 'the settings were not sent')
await('diagnostics without the warning', function()
  return #vim.diagnostic.get(buffer) == 1
end)

-- The extended language with lib/ to include from: main.asm INCLUDEs
-- lib/defs.asm, whose error (line 2) stands on the INCLUDE line while the
-- file is not open.
check(pellux.configure({ extended = true, includeFolders = { 'lib' } }), 'the extended settings were not sent')
vim.cmd('edit ' .. vim.fn.fnameescape(includer))
local main = vim.api.nvim_get_current_buf()
await('error of the included file on the INCLUDE line', function()
  local found = vim.diagnostic.get(main)
  return #found == 1 and found[1].lnum == 1 and found[1].message:find('lib/defs.asm line 2: ', 1, true) == 1
end)

-- COUNT is defined in lib/defs.asm: the jump opens it, and its error
-- moves there.
vim.api.nvim_win_set_cursor(0, { 3, 19 })
vim.lsp.buf.definition()
await('jump into the included file', function()
  local name = vim.api.nvim_buf_get_name(0)
  local at = vim.api.nvim_win_get_cursor(0)
  return name:sub(-#'lib/defs.asm') == 'lib/defs.asm' and at[1] == 1 and at[2] == 0
end)
local included = vim.api.nvim_get_current_buf()
await('error in the included file itself', function()
  local found = vim.diagnostic.get(included)
  return #found == 1 and found[1].lnum == 1 and #vim.diagnostic.get(main) == 0
end)

vim.cmd('qall!')
