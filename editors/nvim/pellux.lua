-- pellux-lsp for pellux buffers in Neovim 0.7.2 and later: one client,
-- started with the first pellux buffer, attached to every one after.
--
--   require('pellux').setup({
--     cmd = { 'pellux-lsp' },                         -- the default
--     settings = { warnings = true, extended = false, -- the defaults
--                  includeFolders = { 'lib' } },      -- -I, for INCLUDE
--   })
--   require('pellux').configure({ warnings = false })  -- later on
local M = {}

local client_id = nil

function M.setup(options)
  options = options or {}
  local command = options.cmd or { 'pellux-lsp' }
  local settings = { pellux = options.settings or vim.empty_dict() }
  vim.api.nvim_create_autocmd('FileType', {
    pattern = 'pellux',
    callback = function(args)
      if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
        client_id = vim.lsp.start_client({
          name = 'pellux',
          cmd = command,
          root_dir = vim.fn.getcwd(),
          init_options = settings,
          settings = settings,
        })
      end
      if client_id ~= nil then
        vim.lsp.buf_attach_client(args.buf, client_id)
      end
    end,
  })
end

-- New settings for the running server: it assembles every document again.
function M.configure(settings)
  local client = client_id and vim.lsp.get_client_by_id(client_id)
  if client == nil then
    return false
  end
  client.config.settings = { pellux = settings }
  return client.notify('workspace/didChangeConfiguration', { settings = client.config.settings })
end

return M
